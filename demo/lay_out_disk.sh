# Sourced by the installer demos: lay_out_disk FOLDER copies the sample
# install disk into FOLDER: the packages' sample disk, which the build lays
# out in BUILD_DIR/sample_disk from the files of demo/disk and a stand-in
# fixbuild.exe (packaging/sample_disk.cmake).
lay_out_disk() {
  if [ ! -f "$BUILD_DIR/sample_disk/fixbuild.exe" ]; then
    echo "demo: no sample disk in $BUILD_DIR/sample_disk; make build lays it out" >&2
    return 1
  fi
  mkdir -p "$1"
  cp "$BUILD_DIR"/sample_disk/* "$1/"
}
