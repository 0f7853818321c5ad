// The password's hash on Linux: crypt(3) of libxcrypt, whose reentrant
// forms keep their scratch memory where it can be wiped.
#include <crypt.h>
#include <string.h>

#include "platform/posix/posix.h"
#include "platform/secret.h"

static struct crypt_data Work;  // crypt's scratch space, kept off the stack

bool HashPhrase(const char* phrase, const char* setting, char* out, size_t cap) {
  const char* r = crypt_rn(phrase, setting, &Work, sizeof Work);
  const size_t n = r != nullptr ? strlen(r) : 0;
  const bool fits = r != nullptr && n < cap;
  if (fits) memcpy(out, r, n + 1);
  Wipe(&Work, sizeof Work);
  return fits;
}

bool NewHashSetting(const char* method, char* out, size_t cap) {
  return crypt_gensalt_rn(method, 0, nullptr, 0, out, static_cast<int>(cap)) != nullptr;
}
