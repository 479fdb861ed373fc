// The older locator's files, which the installer removes from the
// simulator's folder with its line; area10.fld is not among them. The tests
// keep their own copy of the list, apart from the installer's.
#ifndef VANTREL_TESTS_SUPPORT_LEGACY_FILES_H_
#define VANTREL_TESTS_SUPPORT_LEGACY_FILES_H_

namespace test_support {

inline const char* const kLegacyFiles[] = {
    "locator.drv", "default.fld", "area01.fld", "area02.fld", "area03.fld",
    "area04.fld",  "area05.fld",  "area06.fld", "area07.fld", "area08.fld",
    "area09.fld",  "area11.fld",  "area12.fld", "area13.fld", "area14.fld",
};

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_LEGACY_FILES_H_
