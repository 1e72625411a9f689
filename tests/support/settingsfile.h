#pragma once
// The settings file as the program ships it beside itself: the values every
// test that reads, edits or reloads the settings starts from.
namespace tavrel::test {

inline constexpr const char *ShippedSettings =
    "[settings]\nspeed=50\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n";

} // namespace tavrel::test
