// Wiping secrets: memset reached through a volatile pointer, which the
// compiler must read at every call and so cannot know to be memset.
#include "platform/secret.h"

#include <cstring>

#include "platform/system.h"

static void* (*volatile const Clear)(void*, int, size_t) = memset;

struct Secret {
  void* bytes;
  int n;
};
constexpr int kMostSecrets = 16;  // more than the programs and backends note
static Secret Secrets[kMostSecrets];
static volatile int SecretCount = 0;

static const char kSecretsFull[] =
    "Ohjelmavirhe: salaisuuksille varattu luettelo on t\x84ynn\x84; ohjelma lopetettiin.";

void Wipe(void* bytes, int n) {
  if (n > 0) Clear(bytes, 0, static_cast<size_t>(n));
}

void KeepSecret(void* bytes, int n) {
  for (int i = 0; i < SecretCount; i++)
    if (Secrets[i].bytes == bytes) return;
  if (SecretCount == kMostSecrets) {
    Wipe(bytes, n);
    Fail(kExitSecretsFull, kSecretsFull);
  }
  Secrets[SecretCount] = {bytes, n};
  SecretCount = SecretCount + 1;  // noted whole before a signal can see it
}

bool SecretsNoted() { return SecretCount > 0; }

void WipeSecrets() {
  for (int i = 0; i < SecretCount; i++) Wipe(Secrets[i].bytes, Secrets[i].n);
}
