#pragma once
// What the emulated PC asks of a host front end. Hosts live in platform/hosts.
namespace pc {

struct Machine;

class Host {
  public:
    virtual ~Host() = default;
    // The program waits for a key and the queue is empty: present the screen and
    // block until at least one key byte is queued or Ctrl-Break is flagged.
    virtual void WaitForKey(Machine& m) = 0;
    // The program is busy outside a key wait (a long file read): take in what was
    // typed (Ctrl-Break above all) and the signals, without blocking. It may end the
    // program as WaitForKey does. A host with nothing to take in does nothing.
    virtual void Poll(Machine&) {}
    // The program has ended: show the last screen (and the report line, if any).
    virtual void Finish(Machine& m, int exitCode, const char* report) = 0;
};

} // namespace pc
