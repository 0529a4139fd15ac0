#ifndef TESTING_RECORDING_SPEAKER_H_
#define TESTING_RECORDING_SPEAKER_H_

#include <string>

#include "terminal/speaker.h"

namespace terminal {

// Keeps what was played, for tests, as text: "300/300 off" is 300 Hz for 300 ms, then silence.
class RecordingSpeaker : public Speaker {
 public:
  void Tone(int toneHz, int durationMs) override {
    Separate();
    played += std::to_string(toneHz) + "/" + std::to_string(durationMs);
  }
  void Silence() override {
    Separate();
    played += "off";
  }

  const std::string& Played() const { return played; }

 private:
  void Separate() {
    if (!played.empty()) played += ' ';
  }

  std::string played;
};

}  // namespace terminal

#endif  // TESTING_RECORDING_SPEAKER_H_
