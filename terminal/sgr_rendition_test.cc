#include "terminal/sgr_rendition.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace terminal {
namespace {

TEST(SgrForAttributeTest, BrightIsBoldBlinkIsBlinkAndRedSwapsWithBlue) {
  const struct {
    unsigned char attribute;
    const char* sequence;
  } cases[] = {
      {0x4F, "\x1B[0;1;37;41m"},    // bright white on red, the alert box
      {0x07, "\x1B[0;37;40m"},      // light grey on black, the shadow
      {0x1E, "\x1B[0;1;33;44m"},    // yellow on blue
      {0x06, "\x1B[0;33;40m"},      // brown is ANSI yellow without bold
      {0x31, "\x1B[0;34;46m"},      // blue on cyan
      {0x8C, "\x1B[0;1;5;31;40m"},  // blinking light red
      {0x70, "\x1B[0;30;47m"},      // black on light grey
      {0xF5, "\x1B[0;5;35;47m"},    // bit 7 blinks; the background has no brightness
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(c.sequence, SgrForAttribute(c.attribute));
  }
}

unsigned char AttributeAfter(std::initializer_list<const char*> sequences) {
  SgrRendition rendition;
  for (const char* parameters : sequences) rendition.Apply(parameters);
  return rendition.PcAttribute();
}

TEST(SgrRenditionTest, StreamOfSequencesGivesNearestPcAttribute) {
  const struct {
    std::initializer_list<const char*> sequences;
    unsigned char attribute;
  } cases[] = {
      {{}, 0x07},                   // the terminal's defaults: light grey on black
      {{"1;31;44"}, 0x1C},          // light red on blue
      {{"1", "33", "44"}, 0x1E},    // one sequence per attribute, as tmux writes them
      {{"31", "0;5"}, 0x87},        // a reset in the middle of a sequence
      {{"41", "49"}, 0x07},         // the default background again
      {{"95"}, 0x0D},               // bright magenta
      {{"104"}, 0x17},              // a bright background loses its brightness
      {{"7"}, 0x70},                // reverse video swaps the colours
      {{"8;32;44"}, 0x11},          // hidden: foreground as the background
      {{"38;5;9"}, 0x0C},           // palette colour 9, bright red
      {{"38:5:12"}, 0x09},          // the same with colons: bright blue
      {{"38;5;200"}, 0x0D},         // the colour cube's pink is nearest light magenta
      {{"38;5;240"}, 0x08},         // a grey of the ramp: dark grey
      {{"48;2;10;20;30"}, 0x07},    // nearly black
      {{"38:2::0:0:170"}, 0x01},    // colon form with a colour space id: blue
      {{"38;2;0;0;170;41"}, 0x41},  // the parameters after an RGB colour still count
      {{"4;3;9;53;21;24"}, 0x07},   // underline, italic and the like leave the colours
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const char* parameters : c.sequences) trace += std::string("[") + parameters + "m ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(c.attribute, AttributeAfter(c.sequences));
  }
}

TEST(SgrRenditionTest, SequenceSetsTheWholeRenditionFromAReset) {
  const struct {
    const char* parameters;
    const char* sequence;
  } cases[] = {
      {"", "\x1B[0m"},
      {"1;31;44", "\x1B[0;1;31;44m"},
      {"2;3;4:3;5;7;8;9;53", "\x1B[0;2;3;4:3;5;7;8;9;53m"},
      {"93;101", "\x1B[0;93;101m"},
      {"38;5;200;48;2;1;2;3;58;5;4", "\x1B[0;38;5;200;48;2;1;2;3;58;5;4m"},
      {"1;22;4;24;7;27", "\x1B[0m"},  // everything switched off again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    SgrRendition rendition;
    rendition.Apply("36");  // whatever came before does not show through
    rendition.Apply("0");
    rendition.Apply(c.parameters);
    EXPECT_EQ(c.sequence, rendition.Sequence());
  }
}

}  // namespace
}  // namespace terminal
