#pragma once
// The freedesktop base folders of the user (XDG Base Directory), shared by
// the launcher writer and the score file's place.

#include <string>

namespace trevnik::platform::posix {

std::string withoutTrailingSlashes(std::string path);
// $HOME, else the user's entry in the password database, else "/".
std::string homeFolder();
// An XDG base folder: the variable when it holds an absolute path (relative
// ones are not valid there), else its default under the home folder.
std::string baseFolder(const char* variable, const char* defaultUnderHome);
// The folder part of a path: "." for a bare name, "/" for the root.
std::string folderOf(const std::string& path);
bool isFolder(const std::string& path);
// Creates the folder and the missing ones above it, private to the user as
// a new XDG folder should be. Throws Error(FileIo).
void makeFolders(const std::string& path);

}  // namespace trevnik::platform::posix
