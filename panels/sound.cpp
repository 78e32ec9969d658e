// The warning signal and the one seam every sound of the program passes:
// a beep or a wave file played synchronously. A test replaces the seam's
// procedures (SetSoundProcs) or, for the whole program under test, names a
// file in ZADIRI_SOUND_LOG that receives one line per sound instead of the
// sound ("BEEP freq ms", "WAVE name"): machines without an audio device play
// nothing that could be checked.
#include "panels/panels.h"
#include "core/settings/settings.h"
#include <mmsystem.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The log named by ZADIRI_SOUND_LOG, "" when the sounds are played.
const char *SoundLog() {
  static char path[MAX_PATH] = "?";
  if (path[0] == '?') {
    DWORD n = GetEnvironmentVariableA("ZADIRI_SOUND_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) path[0] = 0;
  }
  return path;
}

BOOL LogSound(const char *line) {
  HANDLE f = CreateFileA(SoundLog(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return FALSE;
  DWORD wrote = 0;
  BOOL ok = WriteFile(f, line, (DWORD)strlen(line), &wrote, nullptr);
  CloseHandle(f);
  return ok;
}

BOOL SystemBeep(DWORD frequency, DWORD milliseconds) {
  if (!SoundLog()[0]) return Beep(frequency, milliseconds);
  char line[64];
  snprintf(line, sizeof line, "BEEP %lu %lu\r\n", (unsigned long)frequency, (unsigned long)milliseconds);
  return LogSound(line);
}

BOOL SystemPlay(const char *file) {
  if (!SoundLog()[0]) return sndPlaySoundA(file, SND_SYNC | SND_NODEFAULT);
  // As the system would: a file that is not there does not play.
  if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return FALSE;
  std::string line = std::string("WAVE ") + file + "\r\n";
  return LogSound(line.c_str());
}

const SoundProcs kSystem = {SystemBeep, SystemPlay};
const SoundProcs *s_procs = &kSystem;

}  // namespace

void SetSoundProcs(const SoundProcs *procs) { s_procs = procs ? procs : &kSystem; }
BOOL PlayBeep(DWORD frequency, DWORD milliseconds) { return s_procs->beep(frequency, milliseconds); }
BOOL PlayWaveFile(const char *file) { return s_procs->play(file); }

void PlayWarningSound() {
  if (!(g_WarningFlags & 1)) return;
  if (g_WarningType == 0)
    PlayBeep((DWORD)g_WarnBeepFreq, (DWORD)g_WarnBeepTime);
  else if (g_WarnBeepFile[0])
    PlayWaveFile(g_WarnBeepFile);
}
