#ifndef JEXA_UNIVERSEGATE_H
#define JEXA_UNIVERSEGATE_H

/* Whether the window may reach its universe now. A call into the universe
   that runs long asks the user whether to stop it, and the question's box
   turns the event loop while it is open: a tick, a command, a load or a
   close taken then would run the script inside its own call, or delete the
   universe under its feet. Every route of the window into the universe
   passes this gate first, which is shut while the question is open: what a
   user asked for is refused with one console line, the window's own ticks
   and clean-up without a word. */
class UniverseGate {
public:
  // Who is at the gate: a user is told why nothing happens.
  enum Asker { USER, WINDOW };

  // True when asker may go on to the universe.
  bool opens(Asker asker) const;
  // The question whether to stop a call is open.
  bool isAsking() const { return mAsking; }

  // Shuts the gate for its life, the question's.
  class Question {
  public:
    explicit Question(UniverseGate& gate) : mGate(gate), mWas(gate.mAsking) { mGate.mAsking = true; }
    ~Question() { mGate.mAsking = mWas; }
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;

  private:
    UniverseGate& mGate;
    bool mWas;
  };

private:
  bool mAsking = false;
};

#endif
