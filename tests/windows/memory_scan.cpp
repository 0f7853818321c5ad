// Reads a running salpo.exe's memory as another process of the same user
// can: every committed page, for the password given to it as a word (in
// UTF-8 and in UTF-16, as typed), and its command line as the process's
// parameters give it, with the length and the capacity other processes see.
//   memory_scan WORD   0 when nothing is found, 1 when something is, 2 when
//                      no salpo.exe runs or it cannot be read
// Under Wine the debugging text that Wine's own code keeps in each thread's
// block (the command line among it, formatted at the start) is passed over:
// a program cannot reach it, and Windows has none.
#include <windows.h>
#include <winternl.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

DWORD FindLock() {
  const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W p = {};
  p.dwSize = sizeof p;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(all, &p); more; more = Process32NextW(all, &p))
    if (lstrcmpiW(p.szExeFile, L"salpo.exe") == 0) found = p.th32ProcessID;
  CloseHandle(all);
  return found;
}

struct ThreadBasics {  // THREAD_BASIC_INFORMATION
  LONG exitStatus;
  void* teb;
  CLIENT_ID client;
  ULONG_PTR affinity;
  LONG priority, basePriority;
};

// Under Wine, the blocks of the process's threads (from each thread's
// block, 64 KiB on), where Wine keeps its debugging text.
std::vector<uintptr_t> WineThreadBlocks(DWORD pid) {
  std::vector<uintptr_t> blocks;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (GetProcAddress(ntdll, "wine_get_version") == nullptr) return blocks;
  const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 t = {};
  t.dwSize = sizeof t;
  for (BOOL more = Thread32First(all, &t); more; more = Thread32Next(all, &t)) {
    if (t.th32OwnerProcessID != pid) continue;
    const HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, t.th32ThreadID);
    ThreadBasics basics = {};
    if (thread != nullptr &&
        NtQueryInformationThread(thread, static_cast<THREADINFOCLASS>(0), &basics, sizeof basics, nullptr) == 0)
      blocks.push_back(reinterpret_cast<uintptr_t>(basics.teb));
    if (thread != nullptr) CloseHandle(thread);
  }
  CloseHandle(all);
  return blocks;
}

// Every place in the other process's readable memory where the bytes stand.
int Count(HANDLE process, const std::string& bytes, const char* form, const std::vector<uintptr_t>& skip) {
  int hits = 0;
  MEMORY_BASIC_INFORMATION m;
  std::vector<char> page;
  for (char* at = nullptr; VirtualQueryEx(process, at, &m, sizeof m) == sizeof m;
       at = static_cast<char*>(m.BaseAddress) + m.RegionSize) {
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (m.State != MEM_COMMIT || (m.Protect & readable) == 0 || (m.Protect & PAGE_GUARD) != 0) continue;
    page.resize(m.RegionSize);
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, m.BaseAddress, page.data(), m.RegionSize, &got)) continue;
    const std::string region(page.data(), got);
    for (size_t i = region.find(bytes); i != std::string::npos; i = region.find(bytes, i + 1)) {
      const uintptr_t where = reinterpret_cast<uintptr_t>(m.BaseAddress) + i;
      bool wines = false;
      for (uintptr_t teb : skip) wines |= where >= teb && where < teb + 0x10000;
      if (wines) continue;
      std::string around = region.substr(i < 48 ? 0 : i - 48, 96);
      for (char& c : around)
        if (c < 32 || c > 126) c = '.';
      std::printf("%s at %p: %s\n", form, reinterpret_cast<void*>(where), around.c_str());
      hits++;
    }
  }
  return hits;
}

std::string Utf8(const std::wstring& text) {
  std::string out(static_cast<size_t>(text.size() * 3), '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) return 2;
  const std::wstring word = argv[1];
  const DWORD pid = FindLock();
  const HANDLE process =
      pid == 0 ? nullptr : OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) {
    std::printf("no salpo.exe to read\n");
    return 2;
  }
  // The command line as other processes read it: its length and its
  // capacity, both of the program's name alone.
  PROCESS_BASIC_INFORMATION basic;
  PEB peb;
  RTL_USER_PROCESS_PARAMETERS parameters;
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
      !ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
      !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, nullptr)) {
    std::printf("the process's parameters cannot be read\n");
    return 2;
  }
  const UNICODE_STRING& line = parameters.CommandLine;
  std::wstring shown(line.Length / sizeof(wchar_t), L'\0');
  ReadProcessMemory(process, line.Buffer, shown.data(), line.Length, nullptr);
  int faults = 0;
  if (shown.empty() || shown.back() != L'"' || shown.find(L'"', 1) != shown.size() - 1) {
    std::printf("the command line is not the quoted program's name alone: %s\n", Utf8(shown).c_str());
    faults++;
  }
  if (line.MaximumLength != line.Length + sizeof(wchar_t)) {
    std::printf("the command line's capacity is %u bytes for its %u\n", line.MaximumLength, line.Length);
    faults++;
  }
  const std::vector<uintptr_t> skip = WineThreadBlocks(pid);
  const std::string utf16(reinterpret_cast<const char*>(word.data()), word.size() * sizeof(wchar_t));
  faults += Count(process, Utf8(word), "the word in UTF-8", skip);
  faults += Count(process, utf16, "the word in UTF-16", skip);
  CloseHandle(process);
  return faults == 0 ? 0 : 1;
}
