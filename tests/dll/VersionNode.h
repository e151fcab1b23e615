#pragma once
#include <string>
#include <vector>

// One node of a version resource as the resource compiler stored it: a key, a value and
// child nodes (VS_VERSIONINFO, StringFileInfo, the string tables, the strings, VarFileInfo).
// Reading the raw tree shows what a lookup by VerQueryValue hides: the exact key names, their
// order and how many there are.
struct VersionNode {
    std::wstring key;
    bool isText = false;
    std::wstring text;   // value of a text node, without the terminating zero
    std::string binary;  // value bytes of a binary node
    std::vector<VersionNode> children;

    // The first child with this key, or null.
    const VersionNode* Child(const std::wstring& childKey) const;
    std::vector<std::wstring> ChildKeys() const;
};

// Parses the tree from the resource bytes; false when the bytes are not a well-formed tree.
bool ParseVersionNode(const std::string& bytes, VersionNode& root);
