#pragma once
#include <string>

// Whether a run's files can be written, asked before the run so that a file nobody can
// write is not blamed on the plug-in, and a run is not wasted on an output that cannot be
// kept. Neither check changes anything that is there: an existing file is opened for
// appending and closed, a missing one is created and removed again.

// Empty when the file can be appended to (or made); otherwise why not, for instance "it is
// a directory" or the system's reason.
std::string WhyFileCannotBeWritten(const std::string& path);

// Empty when the folder exists or can be made and a file can be made in it; otherwise why
// not. Makes the folder (and missing parents) if need be.
std::string WhyFolderCannotBeFilled(const std::string& dir);

// Creates dir and any missing parents; an existing folder is fine.
void MakeFolders(const std::string& dir);

// Writes bytes as the whole of the file at path (made, or emptied first); empty when every
// byte was taken and, for a file on a disk, the file holds exactly those bytes afterwards,
// read back; otherwise why not: the system's reason (a full disk), or a file that does not
// keep what is written to it (a file of the system's, /proc/version).
std::string WriteWholeFile(const std::string& path, const std::string& bytes);
