// The files the installer copies from the install disk into the install
// directory, each name with its leading backslash as it is composed: the
// base installation's, then each simulator's. The removal takes out exactly
// these, by name, and nothing else of the install directory.
#ifndef VANTREL_INSTALLER_INSTALLED_FILES_H_
#define VANTREL_INSTALLER_INSTALLED_FILES_H_

#include <iterator>
#include <string>
#include <vector>

namespace installer {

// The regional databases, in the order they are installed.
inline const char* const kRegionalFiles[] = {
    "\\area01.vtr", "\\area02.vtr", "\\area03.vtr", "\\area04.vtr", "\\area05.vtr",
    "\\area06.vtr", "\\area07.vtr", "\\area08.vtr", "\\area09.vtr", "\\area10.vtr",
    "\\area11.vtr", "\\area12.vtr", "\\area13.vtr", "\\area14.vtr",
};

// The generator, on disk 1 or disk 2.
inline const char* const kGeneratorFile = "\\fixbuild.exe";

// ZAM's driver and its database, in that order.
inline const char* const kZamFiles[] = {"\\vtr.drv", "\\zam.vtr"};

// The Flight Simulator's driver and its database, in that order.
inline const char* const kFsFiles[] = {"\\fsvtr.drv", "\\fs.vtr"};

// All nineteen, in the order a full installation copies them.
inline std::vector<std::string> installed_files() {
  std::vector<std::string> names(std::begin(kRegionalFiles), std::end(kRegionalFiles));
  names.push_back(kGeneratorFile);
  names.insert(names.end(), std::begin(kZamFiles), std::end(kZamFiles));
  names.insert(names.end(), std::begin(kFsFiles), std::end(kFsFiles));
  return names;
}

}  // namespace installer

#endif  // VANTREL_INSTALLER_INSTALLED_FILES_H_
