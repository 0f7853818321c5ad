// Secrets in the program's memory: the keys typed, the password and the
// setting's hash line. Each buffer that holds one is wiped once it has been
// used and on every way out of the program, in a way that the compiler
// cannot leave out as a store that nothing reads.
#pragma once

// Overwrites the n bytes with zeros, even when nothing reads them again.
void Wipe(void* bytes, int n);
// Notes a buffer that lives to the program's end, for WipeSecrets.
void KeepSecret(void* bytes, int n);
// Wipes every buffer noted; safe in a signal handler. Every way out of the
// program (EndProgram, an ending or crash signal) calls it.
void WipeSecrets();
