/*
 * Hands the command line to runProgram and returns its exit code.
 */
#include "program/startup.h"

int main(int argc, char** argv) { return zozi::runProgram(argc, argv); }
