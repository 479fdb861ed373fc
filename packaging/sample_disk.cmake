# The sample install disk, on which a player can try the installer's
# dialogue or a dry run before the real disk: the files of demo/disk as they
# are (the demo installs from the same disk), and as fixbuild.exe a DOS
# program of a few bytes, assembled from sample_disk/fixbuild_stand_in.s,
# that says what it is. The build lays the nineteen files out in the build
# folder's sample_disk/ (target sample_disk; its property VANTREL_DISK_DIR
# names the folder), where the demo and the tests find them, and installs
# them byte for byte, CR LF line ends and all, since the installer copies
# them as they are: in the documents' examples of the Debian package, in
# examples\disk of the zip.

set(sample_disk_dir "${PROJECT_BINARY_DIR}/sample_disk")

# The compiler's own driver assembles the stand-in and the toolchain's
# objcopy takes out its bytes, so that GNU's and LLVM's toolchains, native
# or MinGW-w64, need no assembler besides. Visual Studio's has neither.
if(MSVC)
  if(VANTREL_PACKAGING)
    message(FATAL_ERROR "the sample disk's fixbuild.exe needs a GNU or LLVM toolchain")
  endif()
  message(STATUS "Visual Studio assembles no DOS program: the sample disk is not laid out")
  return()
endif()
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "the sample disk's fixbuild.exe needs the toolchain's objcopy")
endif()
set(stand_in_source "${CMAKE_CURRENT_LIST_DIR}/sample_disk/fixbuild_stand_in.s")
set(stand_in_object "${CMAKE_CURRENT_BINARY_DIR}/fixbuild_stand_in.o")
add_custom_command(
  OUTPUT "${sample_disk_dir}/fixbuild.exe"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${sample_disk_dir}"
  COMMAND "${CMAKE_CXX_COMPILER}" -c -x assembler "${stand_in_source}" -o "${stand_in_object}"
  COMMAND "${CMAKE_OBJCOPY}" -O binary -j .text "${stand_in_object}"
          "${sample_disk_dir}/fixbuild.exe"
  DEPENDS "${stand_in_source}"
  VERBATIM)
set(sample_disk_files "${sample_disk_dir}/fixbuild.exe")

file(GLOB disk_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/demo/disk/*")
foreach(source ${disk_sources})
  get_filename_component(name "${source}" NAME)
  add_custom_command(
    OUTPUT "${sample_disk_dir}/${name}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${sample_disk_dir}/${name}"
    DEPENDS "${source}"
    VERBATIM)
  list(APPEND sample_disk_files "${sample_disk_dir}/${name}")
endforeach()
add_custom_target(sample_disk ALL DEPENDS ${sample_disk_files})
set_target_properties(sample_disk PROPERTIES VANTREL_DISK_DIR "${sample_disk_dir}")

if(WIN32)
  install(FILES ${sample_disk_files} DESTINATION examples/disk)
else()
  install(FILES ${sample_disk_files}
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/vantrel/examples/disk")
endif()

if(VANTREL_BUILD_TESTS AND TARGET install_fixture)
  vantrel_add_test(sample_disk_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/sample_disk/sample_disk_test.cpp"
    LIBS install_fixture)
  target_compile_definitions(sample_disk_test PRIVATE SAMPLE_DISK="${sample_disk_dir}")
  add_dependencies(sample_disk_test sample_disk)
endif()
