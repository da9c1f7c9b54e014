// Compiles nothing of its own: it exists so that the test programs' shared
// precompiled headers are built once.
