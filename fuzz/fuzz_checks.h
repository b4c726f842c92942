#pragma once

#include <string>

namespace quillet::fuzz {

// Loads `bytes` as the Open command loads a file and checks the tree and what Open says of
// a change of the code by saving, and that the comparison behind it, which streams both
// texts a chunk at a time, gives the verdict of streaming both texts whole. Returns an empty
// string when all is well, else what went wrong.
std::string LoadProblem(const std::string& bytes);

// Loads `bytes`, saves, loads what was saved and saves again: the second save must give the
// bytes of the first, and every tree on the way must be sound. Returns an empty string when
// all is well, else what went wrong.
std::string RoundTripProblem(const std::string& bytes);

}  // namespace quillet::fuzz
