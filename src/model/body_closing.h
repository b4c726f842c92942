#pragma once

namespace quillet {

class Node;

// Whether the body of `block`, which has nothing of its own to say how it closes (a body made
// by editing), needs a ";" after its "}": the body of a class, structure, union or
// enumeration, and braces that hold a value (after "=", after "return", or after the name
// that a declaration declares). A function's body, a bare block, a loop, a branch, "switch",
// "namespace" and 'extern "C"' take none: ISO C does not allow the extra ";" outside a
// function, and a ";" between a try block and its handler does not compile.
bool BodyNeedsSemicolon(const Node& block);

}  // namespace quillet
