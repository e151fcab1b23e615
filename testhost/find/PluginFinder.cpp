/*
 * Turns a path, which may name a folder or a single DLL, and a MIME type into one plug-in or a
 * one-line reason why there is none. CandidatePaths lists the files, and ExamineCandidate reads
 * them in that order: first the PE header and then, only for a DLL of this host's machine type,
 * the version block. One FinderResult is passed along by reference and gathers the notes, the
 * match or the error. The search stops at the first file that matches, so the sorted order decides
 * between two plug-ins that register the same type.
 */
#include "testhost/find/PluginFinder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "testhost/base/Owned.h"
#include "testhost/base/WidePath.h"
#include "testhost/find/PeHeader.h"

namespace {

// File names and MIME types compare without regard to case; both are ASCII.
std::string Lower(std::string text) {
    // Only A to Z change, whatever the C locale is; bytes above 0x7F pass through as they are.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Joins with the separator the folder's path already uses.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    // A slash is added only when the folder has forward slashes and no backslash: "C:/plugins"
    // gives "C:/plugins/npX.dll", while a mixed path or a bare "plugins" gets a backslash.
    bool forward = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    return folder + (forward ? "/" : "\\") + name;
}

std::vector<std::string> PluginFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    OwnedFind search(FindFirstFileW(Widen(JoinPath(folder, "np*.dll")).c_str(), &found));
    if (!search) return names;
    do {
        std::string name = Narrow(found.cFileName);
        // The name is tested again because Windows also matches a pattern against a file's short
        // 8.3 name, which can let through a long name that does not fit. A folder called "npX.dll"
        // is left out too.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPluginFileName(name))
            names.push_back(name);
    } while (FindNextFileW(search.Get(), &found));
    // The system promises no order for the files it lists, so this sort is what makes the first
    // match the first by name.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

// Why a file cannot be this host's plug-in, or empty when it can.
std::string Unsuitability(const PeInfo& info) {
    // The machine type is compared last, so that it is named only for a file already known to be a
    // DLL.
    if (!info.isPe) return "not a DLL (no PE header)";
    if (!info.isDll) return "not a DLL (a PE file of another kind)";
    if (info.machine != HostMachine()) {
        return "an " + MachineName(info.machine) + " DLL, and this testhost is " +
               MachineName(HostMachine());
    }
    return std::string();
}

}  // namespace

bool IsPluginFileName(const std::string& fileName) {
    std::string lower = Lower(fileName);
    // More than six characters means at least one between "np" and ".dll": "np.dll" is refused and
    // "npa.dll" passes. The length is tested first because size() - 4 would wrap round for a
    // shorter name.
    return lower.size() > 6 && lower.compare(0, 2, "np") == 0 &&
           lower.compare(lower.size() - 4, 4, ".dll") == 0;
}

namespace {

// The files to look at: the one named, or the np*.dll of the folder; false with the error.
bool CandidatePaths(const std::string& fileOrFolder, bool isFolder, std::vector<std::string>& paths,
                    std::string& error) {
    if (isFolder) {
        for (const std::string& name : PluginFilesIn(fileOrFolder))
            paths.push_back(JoinPath(fileOrFolder, name));
        if (paths.empty()) {
            error = fileOrFolder + ": no np*.dll in this folder";
            return false;
        }
    } else {
        if (!IsPluginFileName(BaseName(fileOrFolder))) {
            error = fileOrFolder + ": not a plug-in file name (a browser considers only np*.dll)";
            return false;
        }
        paths.push_back(fileOrFolder);
    }
    return true;
}

// One candidate: passed over with a note, or its types added to typesFound and the first
// that matches taken. False when the search ends here with an error: a file named alone
// that cannot be loaded.
bool ExamineCandidate(const std::string& path, const std::string& fileOrFolder, bool isFolder,
                      const std::string& mimeType, FinderResult& result, std::string& typesFound) {
    std::string name = BaseName(path);
    PeInfo info = ReadPeInfo(path);
    std::string why = Unsuitability(info);
    if (!why.empty()) {
        if (!isFolder) {
            // A DLL of the other architecture is passed over as in a folder, only louder.
            bool otherMachine = info.isPe && info.isDll;
            result.error =
                (otherMachine ? "skipping " : "") + fileOrFolder + ": " + why +
                (otherMachine ? "; use the " + MachineName(info.machine) + " testhost" : "");
            return false;
        }
        result.notes.push_back("skipping " + name + ": " + why);
        return true;
    }
    RegisteredTypes registered = ReadRegisteredTypes(path);
    // Damage is a note even for a file named alone; FindPlugin then ends with its own error, that
    // no plug-in registers the type.
    if (!registered.damage.empty()) {
        result.notes.push_back("skipping " + name + ": " + registered.damage);
        return true;
    }
    if (registered.entries.empty())
        result.notes.push_back("skipping " + name + ": its version block registers no MIME type");
    for (const MimeEntry& entry : registered.entries) {
        // The first matching entry is kept, and a later one of the same type in this file does not
        // replace it.
        if (!result.found && Lower(entry.type) == Lower(mimeType)) {
            result.found = true;
            result.plugin.path = path;
            result.plugin.fileName = name;
            result.plugin.entry = entry;
        }
        typesFound += (typesFound.empty() ? "" : ", ") + entry.type + " (" + name + ")";
    }
    return true;
}

}  // namespace

FinderResult FindPlugin(const std::string& fileOrFolder, const std::string& mimeType) {
    FinderResult result;
    DWORD attributes = GetFileAttributesW(Widen(fileOrFolder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        result.error = fileOrFolder + ": no such file or folder";
        return result;
    }
    bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::vector<std::string> paths;
    if (!CandidatePaths(fileOrFolder, isFolder, paths, result.error)) return result;
    std::string typesFound;
    for (const std::string& path : paths) {
        if (!ExamineCandidate(path, fileOrFolder, isFolder, mimeType, result, typesFound))
            return result;
        if (result.found) return result;
    }
    // Reached only when no candidate matched; the types gathered on the way show what could have
    // been asked for.
    result.error = "no plug-in registers " + mimeType +
                   "; types found: " + (typesFound.empty() ? std::string("none") : typesFound);
    return result;
}

// The notes are printed even when a plug-in was found, and the caller still has to test found in
// the result.
FinderResult FindPluginOrSay(const std::string& fileOrFolder, const std::string& mimeType) {
    FinderResult found = FindPlugin(fileOrFolder, mimeType);
    for (const std::string& note : found.notes)
        std::fprintf(stderr, "testhost: %s\n", note.c_str());
    if (!found.found) std::fprintf(stderr, "testhost: %s\n", found.error.c_str());
    return found;
}
