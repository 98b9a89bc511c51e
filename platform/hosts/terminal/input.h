#pragma once
// The keys typed in the terminal, read from standard input and decoded into PC key
// bytes; the terminal's answers among them go to the sink. While the screen is too
// small to show (`drop`), keys are dropped: they would act unseen.
#include "platform/hosts/terminal/key_decoder.h"
#include "platform/machine/keyboard.h"

#include <string>

namespace hosts {

class KeyInput {
  public:
    explicit KeyInput(KeyDecoder::AnswerSink answers) { decoder_.OnAnswer(std::move(answers)); }

    // What was typed before the keys were raw, kept for the first key wait.
    void ReadTypeahead();
    void TakeTypeahead(pc::Keyboard& keys, bool drop);
    // Everything typed so far, so that fast typing loses nothing. False when the
    // terminal has gone (end of input, an I/O error).
    bool Read(pc::Keyboard& keys, bool drop);
    // Nothing more came within WaitMs: what waits is taken as it stands.
    void Flush(pc::Keyboard& keys, bool drop);
    bool Pending() const { return decoder_.Pending(); }
    int WaitMs() const { return decoder_.WaitMs(); }

  private:
    KeyDecoder decoder_;
    std::string typeahead_;
};

} // namespace hosts
