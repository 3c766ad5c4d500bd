#pragma once

// The QUORBEL_* environment variables that let a person or a test steer a
// run (README lists them): what each takes, read through one parser. Unset
// or empty, a variable keeps its default.

#include <string>
#include <vector>

namespace winsub {

// A numeric variable (a flag, a count, milliseconds); fallback when it is
// unset, empty, or set to a value it does not take.
double EnvironmentNumber(const char* name, double fallback);
// A size variable ("1024x768"); false when unset, empty, or not a size it takes.
bool EnvironmentSize(const char* name, int& width, int& height);
// "NAME='value' is not ..." when the variable is set to a value it does not
// take; empty otherwise.
std::string EnvironmentProblem(const char* name);
// That line for every variable set to a value it does not take.
std::vector<std::string> EnvironmentProblems();

} // namespace winsub
