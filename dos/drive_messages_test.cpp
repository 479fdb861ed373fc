/*
 * Checks the drive messages by capturing standard error, either around a path lookup that has to
 * fail or around a direct call of report_map_problems, and checks the description by its returned
 * text. Maps come from parse_drive_map or are filled in by hand, where index 2 is C:, 3 is D: and
 * 4 is E:. message_for installs a new environment for each lookup, which clears the record of
 * drives already reported. Each capture must be read before the next one starts.
 */
#include "dos/drive_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/dos_path.h"
#include "dos/host/host_conventions.h"
#include "dos/testing/test_drives.h"
#include "tests/support/sandbox.h"

namespace dos {
namespace {

using DriveMessagesTest = RealMachineTest;

// Runs `dos_path` through the layer with `map` and the start folder
// `start`, and returns what it said on the standard error stream.
std::string message_for(const DriveMap& map, const std::string& start, const char* dos_path) {
  // Without a new environment a second message about the same drive would be empty. It is set
  // before the capture starts, so that the text returned comes from the lookup alone.
  set_environment(make_environment(map, start));
  ::testing::internal::CaptureStderr();
  HostPath found;
  EXPECT_FALSE(resolve_path(dos_path, PathUse::kExisting, &found));
  return ::testing::internal::GetCapturedStderr();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character after the last match, so overlapping matches count: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(DriveMessagesTest, AnUnmappedDriveShowsAnExampleThatMapsEachLetterOnce) {
  test_support::Sandbox sandbox;
  sandbox.make_dir("d");
  std::string entries = "d=" + sandbox.path("d");
  // Only D: is mapped, and it also holds the start folder, so C: and E: fail for want of a mapping
  // and not because of the start folder.
  DriveMap map = parse_drive_map(entries.c_str(), "", "");
  std::string c = message_for(map, sandbox.path("d"), "c:\\x");
  EXPECT_NE(c.find("drive C: is not mapped to a host folder in DOSDRIVES"), std::string::npos) << c;
  EXPECT_EQ(count(c, "c="), 1u) << c;
  std::string e = message_for(map, sandbox.path("d"), "e:\\x");
  EXPECT_EQ(count(e, "c="), 1u) << e;
  EXPECT_EQ(count(e, "e="), 1u) << e;
#ifdef _WIN32
  // cmd.exe would keep quotes in the value.
  EXPECT_NE(e.find("set DOSDRIVES=c="), std::string::npos) << e;
  EXPECT_EQ(e.find('\''), std::string::npos) << e;
#else
  EXPECT_NE(e.find("DOSDRIVES='c="), std::string::npos) << e;
#endif
}

TEST_F(DriveMessagesTest, AStartFolderThatIsGoneIsNamedAsSuchNotAsADrive) {
  test_support::Sandbox sandbox;
  DriveMap map = parse_drive_map("", "", "");
  // The folder is never made, and x.txt names no drive, so the lookup depends on the start folder
  // and is reported as drive -1.
  std::string gone = message_for(map, sandbox.path("removed"), "x.txt");
  // '@' is the character just before 'A', which letter_of would give for -1.
  EXPECT_EQ(gone.find("@:"), std::string::npos) << gone;
  EXPECT_NE(gone.find("started in"), std::string::npos) << gone;
  EXPECT_NE(gone.find(sandbox.path("removed")), std::string::npos) << gone;
}

TEST_F(DriveMessagesTest, EachDriveIsReportedOnceUntilTheEnvironmentIsReplaced) {
  test_support::Sandbox sandbox;
  DriveMap map = parse_drive_map("", "", "");
  std::string first = message_for(map, sandbox.root(), "e:\\x");
  EXPECT_NE(first.find("drive E:"), std::string::npos) << first;
  ::testing::internal::CaptureStderr();
  HostPath found;
  // Calls resolve_path directly, since message_for would replace the environment. The path differs
  // from the first, which shows that the record is kept by drive and not by path.
  EXPECT_FALSE(resolve_path("e:\\y", PathUse::kExisting, &found));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Told again once the environment is replaced (the line's end may differ
  // by host, as the first line of a run guards the standard streams).
  std::string again = message_for(map, sandbox.root(), "e:\\x");
  EXPECT_EQ(count(again, "drive E:"), 1u) << again;
  EXPECT_EQ(again.substr(0, again.find_first_of("\r\n")),
            first.substr(0, first.find_first_of("\r\n")));
}

TEST_F(DriveMessagesTest, EachMessageSaysWhereTheMapCameFrom) {
  test_support::Sandbox sandbox;
  sandbox.write_file("c/x", "");
  DriveMap from_config;
  from_config.source = MapSource::kDosBoxConfig;
  from_config.config_file = sandbox.path("dosbox.conf");
  from_config.folders[2] = sandbox.path("c");
  from_config.folders[3] = sandbox.path("gone");
  // D: names a folder that was never made, E: has a line but no folder, and F: is left with
  // neither, so each takes another branch of report_drive.
  from_config.unfollowed[4] = "imgmount e game.iso -t iso";
  std::string d = message_for(from_config, sandbox.path("c"), "d:\\x");
  EXPECT_NE(d.find("drive D: is mapped to " + sandbox.path("gone") + " in " +
                   sandbox.path("dosbox.conf")),
            std::string::npos)
      << d;
  // A drive mapped to a plain file is named as such, not as a bare "Not a
  // directory".
  DriveMap to_a_file = from_config;
  to_a_file.folders[3] = sandbox.path("c/x");
  std::string file = message_for(to_a_file, sandbox.path("c"), "d:\\x");
  EXPECT_NE(file.find("drive D: is mapped to " + sandbox.path("c/x") + " in " +
                      sandbox.path("dosbox.conf") + ", which is not a folder"),
            std::string::npos)
      << file;
  std::string e = message_for(from_config, sandbox.path("c"), "e:\\x");
  EXPECT_NE(e.find("'imgmount e game.iso -t iso' of " + sandbox.path("dosbox.conf")),
            std::string::npos)
      << e;
  std::string f = message_for(from_config, sandbox.path("c"), "f:\\x");
  EXPECT_NE(f.find("drive F: is not mapped to a host folder in " + sandbox.path("dosbox.conf")),
            std::string::npos)
      << f;
  std::string g = message_for(parse_drive_map(nullptr, "", ""), sandbox.path("c"), "g:\\x");
  EXPECT_NE(g.find("in the default drive map"), std::string::npos) << g;
  DriveMap unmounted = parse_drive_map(nullptr, "", "");
  // A default source with a configuration file and no problem stands for a file that mounts
  // nothing; both the name of the map and the advice then mention it.
  unmounted.config_file = sandbox.path("dosbox.conf");
  std::string h = message_for(unmounted, sandbox.path("c"), "h:\\x");
  EXPECT_NE(h.find(sandbox.path("dosbox.conf") + " mounts no drive)"), std::string::npos) << h;
  EXPECT_NE(h.find(", or with a mount line in " + sandbox.path("dosbox.conf") + " (mount h "),
            std::string::npos)
      << h;
  // A relative folder: where it is when DOSBox starts in the home folder.
  DriveMap relative = from_config;
  relative.unfollowed[4] = "mount e games";
  // With from_home set the message can give the full folder; left empty, as for the imgmount line
  // above, it says only "a disk image or a relative folder".
  relative.from_home[4] = "/home/ann/games";
  std::string i = message_for(relative, sandbox.path("c"), "e:\\x");
  EXPECT_NE(i.find("(a folder relative to where DOSBox starts: /home/ann/games when it starts in "
                   "your home folder, as from a desktop menu); mount a folder by its full path "
                   "there, or set DOSDRIVES, for example "),
            std::string::npos)
      << i;
}

TEST_F(DriveMessagesTest, ProblemsWithTheSettingOrTheConfigurationTakeOneLineEach) {
  // C=/c repeats c=/a, since letter case does not matter, and the earlier folder stays; x has no
  // equals sign and cannot be read.
  DriveMap map = parse_drive_map("c=/a;d=/b;C=/c;x", "", "");
  EXPECT_EQ(map.folders[2], "/a");
  map.config_file = "/home/ann/.dosbox/dosbox-0.74-3.conf";
  map.config_problem = "it is not a DOSBox configuration";
  ::testing::internal::CaptureStderr();
  report_map_problems(map);
  std::string err = ::testing::internal::GetCapturedStderr();
  // One unreadable entry, one repeated entry and one configuration problem make three lines, so no
  // message may break across lines.
  EXPECT_EQ(count(err, "\n"), 3u) << err;
  EXPECT_NE(err.find("DOSDRIVES entry 'C=/c' maps a drive that an earlier entry maps"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("cannot read DOSDRIVES entry 'x'"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot take the drives from /home/ann/.dosbox/dosbox-0.74-3.conf: it "
                     "is not a DOSBox configuration; using the default drive map"),
            std::string::npos)
      << err;
}

// A user who has tried two emulators is told which configuration gave the
// drives and how to take another's, in one line.
TEST_F(DriveMessagesTest, ConfigurationsPassedOverAreNamedOnceWithTheOneRead) {
  DriveMap map;
  map.source = MapSource::kDosBoxConfig;
  map.config_file = "/home/ann/.config/dosbox-x/dosbox-x.conf";
  map.passed_over = {"/home/ann/.dosbox/dosbox-0.74-3.conf"};
  ::testing::internal::CaptureStderr();
  report_map_problems(map);
  // Compared whole, prefix and line end included. The expected example goes through shell_setting
  // too, because its form differs between hosts.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "dos: /home/ann/.config/dosbox-x/dosbox-x.conf was changed last of the emulators' "
            "configurations, so the drives were read from it and "
            "/home/ann/.dosbox/dosbox-0.74-3.conf was passed over; to take the drives of "
            "another, set DOSDRIVES to its file, for example " +
                shell_setting(host_, "DOSDRIVES", "/home/ann/.dosbox/dosbox-0.74-3.conf") + "\n");
  // A second name brings in the joining "and" and turns "was" into "were". report_map_problems
  // keeps no record of what it said, so it speaks again without a new environment.
  map.passed_over.push_back("/home/ann/.config/dosbox/dosbox-staging.conf");
  ::testing::internal::CaptureStderr();
  report_map_problems(map);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(err, "\n"), 1u) << err;
  EXPECT_NE(err.find(" and /home/ann/.config/dosbox/dosbox-staging.conf were passed over; "),
            std::string::npos)
      << err;
  map.passed_over.clear();
  ::testing::internal::CaptureStderr();
  report_map_problems(map);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(DriveMessagesTest, TheDescriptionOfAMapNamesItsSourceAndEachDrivesFolder) {
  DriveMap map = parse_drive_map("c=/home/ann/dos;e=/mnt/cd", "", "");
  // Index 4 is E:, and this flag is what adds the CD-ROM words. D: has no folder and is left out
  // of the list.
  map.read_only[4] = true;
  EXPECT_EQ(describe_drive_map(map),
            "DOSDRIVES: C: is the host folder /home/ann/dos, E: is the host folder /mnt/cd (a "
            "CD-ROM drive)");
  DriveMap none = parse_drive_map(nullptr, "", "");
  EXPECT_EQ(describe_drive_map(none),
            "the default drive map (C: is the folder dos in your home folder): no drive is mapped");
  DriveMap from_config;
  from_config.source = MapSource::kDosBoxConfig;
  from_config.config_file = "/home/ann/.dosbox/dosbox-0.74-3.conf";
  // The escape character must come out as the four visible characters \x1B, so that a folder name
  // cannot send control sequences to the terminal.
  from_config.folders[2] = "/home/ann/dos\x1b";
  EXPECT_EQ(describe_drive_map(from_config),
            "/home/ann/.dosbox/dosbox-0.74-3.conf: C: is the host folder /home/ann/dos\\x1B");
}

}  // namespace
}  // namespace dos
