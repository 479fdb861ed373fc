// The case of the letters A to Z and a to z alone, as DOS and the
// simulators fold it: bytes above 0x7F and all other characters keep their
// value, whatever the C library's locale says.
#ifndef VANTREL_DOS_ASCII_H_
#define VANTREL_DOS_ASCII_H_

namespace dos {

// `c` in capitals when it is a to z; otherwise `c` itself.
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `c` in small letters when it is A to Z; otherwise `c` itself.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace dos

#endif  // VANTREL_DOS_ASCII_H_
