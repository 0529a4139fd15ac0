#ifndef TESTING_MEMORY_TERMINAL_DEVICE_H_
#define TESTING_MEMORY_TERMINAL_DEVICE_H_

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal_device.h"

namespace platform {

// A terminal held in memory. It keeps every byte written, its mode, its restore bytes and the
// console tones, and gives the keys the test types: Type puts keys that have arrived already (which
// EnterRawMode drops, as a terminal does), TypeWhileWaiting a burst of keys that arrives, after a
// pause longer than any timed wait, once the program waits for keys without a time limit. When no
// key is left to come, such a wait ends as on a terminal that went away.
class MemoryTerminalDevice : public TerminalDevice {
 public:
  bool Write(std::string_view bytes) override {
    if (gone) return false;
    output.append(bytes.data(), bytes.size());
    return true;
  }

  long Read(char* buffer, long count, int waitMs) override {
    if (gone) return -1;
    if (arrived.empty()) {
      if (!restOfBurst.empty()) {
        arrived = std::exchange(restOfBurst, std::string());
      } else if (waitMs >= 0) {
        return 0;  // the next burst comes later than any timed wait lasts
      } else if (bursts.empty()) {
        return -1;
      } else {
        arrived = std::move(bursts.front().first);
        restOfBurst = std::move(bursts.front().second);
        bursts.pop_front();
      }
    }
    const std::size_t taken = std::min(arrived.size(), static_cast<std::size_t>(std::max(count, 0L)));
    arrived.copy(buffer, taken);
    arrived.erase(0, taken);
    return static_cast<long>(taken);
  }

  bool EnterRawMode() override {
    if (gone || noTerminal || raw) return false;
    raw = true;
    ++rawModeEntries;
    arrived.clear();
    return true;
  }

  void LeaveRawMode() override {
    if (!raw) return;
    raw = false;
    // Keys not taken are dropped; the rest of a burst comes after the mode is left, and stays.
    arrived = std::exchange(restOfBurst, std::string());
  }

  void SetRestoreBytes(std::string_view bytes) override { restoreBytes.assign(bytes.data(), bytes.size()); }

  bool PlayConsoleTone(int toneHz, int durationMs) override {
    if (gone || !consoleSpeaker) return false;
    if (!tones.empty()) tones += ' ';
    tones += std::to_string(toneHz) + "/" + std::to_string(durationMs);
    return true;
  }

  void Type(std::string_view keys) { arrived.append(keys.data(), keys.size()); }
  // `rest`, when given, is the rest of the burst, which arrives a moment after `keys`: sooner than
  // any timed wait ends, but later than the program takes the first of them.
  void TypeWhileWaiting(std::string_view keys, std::string_view rest = "") { bursts.emplace_back(keys, rest); }
  // Writes fail and reads end from now on.
  void GoAway() { gone = true; }
  // The device is no terminal (a pipe, say): it has no mode to make raw.
  void MakeNoTerminal() { noTerminal = true; }
  // The terminal is a virtual console whose speaker sounds.
  void AddConsoleSpeaker() { consoleSpeaker = true; }

  // What was written since the last call.
  std::string TakeOutput() { return std::exchange(output, std::string()); }
  bool IsRaw() const { return raw; }
  int RawModeEntries() const { return rawModeEntries; }
  const std::string& RestoreBytes() const { return restoreBytes; }
  // The console tones, as "toneHz/durationMs" each, one blank between them.
  const std::string& Tones() const { return tones; }
  // Keys typed that were neither taken nor dropped, those still to come included.
  std::size_t KeysLeft() const {
    std::size_t left = arrived.size() + restOfBurst.size();
    for (const auto& burst : bursts) left += burst.first.size() + burst.second.size();
    return left;
  }

 private:
  std::string output;
  std::string arrived;
  std::string restOfBurst;                                 // arrives at the next read of any kind
  std::deque<std::pair<std::string, std::string>> bursts;  // each burst's keys and their rest
  std::string restoreBytes;
  std::string tones;
  bool raw = false;
  int rawModeEntries = 0;
  bool gone = false;
  bool noTerminal = false;
  bool consoleSpeaker = false;
};

}  // namespace platform

#endif  // TESTING_MEMORY_TERMINAL_DEVICE_H_
