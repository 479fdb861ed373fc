# Sourced by the installer demos: lay_out_disk FOLDER copies the sample
# install disk into FOLDER, with the built generator as fixbuild.exe (or a
# labelled stand-in when it is not built yet).
lay_out_disk() {
  mkdir -p "$1"
  cp "$DEMO_DIR"/disk/* "$1/"
  if [ -x "$BUILD_DIR/generator/fixbuild" ]; then
    cp "$BUILD_DIR/generator/fixbuild" "$1/fixbuild.exe"
  else
    printf 'a stand-in: the generator is not built yet\r\n' >"$1/fixbuild.exe"
  fi
}
