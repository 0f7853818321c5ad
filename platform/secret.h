// Secrets in the program's memory: the keys typed, the password, the
// command line's words and the setting's hash line. Each buffer that holds
// one is noted with KeepSecret before it is filled, wiped once it has been
// used and again on every way out of the program, in a way that the
// compiler cannot leave out as a store that nothing reads.
#pragma once

// Overwrites the n bytes with zeros, even when nothing reads them again.
void Wipe(void* bytes, int n);
// Notes a buffer that lives to the program's end, for WipeSecrets. A buffer
// that finds no room is wiped at once and ends the program (kExitSecretsFull,
// with a line on standard error): it would outlive the program unwiped.
void KeepSecret(void* bytes, int n);
// Wipes every buffer noted; safe in a signal handler. Every way out of the
// program (EndProgram, an ending or crash signal) calls it.
void WipeSecrets();
// True once any buffer has been noted: the program has held a secret, and
// its stack may hold copies.
bool SecretsNoted();

// The exit code of a program whose secrets outnumber the room for them.
constexpr int kExitSecretsFull = 70;
