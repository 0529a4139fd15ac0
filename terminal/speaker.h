#ifndef TERMINAL_SPEAKER_H_
#define TERMINAL_SPEAKER_H_

namespace terminal {

// The PC speaker. A tone sequence is the tones played up to the next Silence.
struct Speaker {
  virtual ~Speaker() = default;
  // Sounds `toneHz` and returns after `durationMs`; the tone goes on until the next Tone or Silence.
  virtual void Tone(int toneHz, int durationMs) = 0;
  virtual void Silence() = 0;
};

}  // namespace terminal

#endif  // TERMINAL_SPEAKER_H_
