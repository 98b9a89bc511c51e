#pragma once
// What the emulated PC asks of a host front end, the whole of it. Hosts live in
// platform/hosts (its README says which there are and where a new one goes).
//
// The machine (machine.h) is the hand-off: the host reads its screen (screen.h: text
// cells or graphics pixels, the cursor, the palette; `version` goes up at each change)
// and fills its keyboard (keyboard.h: PC key bytes, an extended key as 0 then its scan
// code, and the Ctrl-Break flag). The program calls the host only through the three
// functions below, always from the one thread it runs on, and never after Finish.
//
// The program ends by throwing pc::ProgramEnd (program_end.h) with its exit code, from
// wherever it ends; the entry catches it and calls Finish. A host ends the program the
// same way: WaitForKey or Poll throws pc::ProgramEnd when the user or the system asks
// for the end in a way that is not a PC key (a signal: 128 + its number; the web page
// starting a new run: 0). Closing the window is Ctrl-Break instead, as the PC knew it.
// Any other exception from a host is a fault of the host: the entry reports it once
// the host has given back what it took (its destructor must, when Finish was not
// reached).
namespace pc {

struct Machine;

class Host {
  public:
    virtual ~Host() = default;
    // The program waits for a key and the queue is empty: present the screen and
    // block until at least one key byte is queued or Ctrl-Break is flagged. Keys are
    // queued in the order they were typed, each whole (both bytes of an extended key).
    virtual void WaitForKey(Machine& m) = 0;
    // The program is busy outside a key wait (a long file read): take in what was
    // typed (Ctrl-Break above all) and the signals, without blocking. It may end the
    // program as WaitForKey does. A host with nothing to take in does nothing.
    virtual void Poll(Machine&) {}
    // The program has ended with `exitCode`: show the last screen and give back what
    // the host took (the terminal, the window). `report` is the line the PC console
    // showed last ("Runtime error 002 at 0000:0000.", "^C"), "" for none; the window,
    // which leaves no screen behind, writes it on standard error.
    virtual void Finish(Machine& m, int exitCode, const char* report) = 0;
};

} // namespace pc
