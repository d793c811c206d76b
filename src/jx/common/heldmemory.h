#ifndef JX_COMMON_HELDMEMORY_H
#define JX_COMMON_HELDMEMORY_H

/* Native memory held for a universe's scripts, counted live, and the gate
   through which native code asks for more.

   An object that holds native memory for scripts (a mesh, a turtle, a set
   of handles) carries a MemoryClaim. The bindings set it to what the object
   holds when they hand the object out and whenever it grows; the object's
   destruction takes it back, whoever let go of the object last (a script,
   a node, the view). So an object shared by scripts and nodes is counted
   once, for exactly as long as it lives, and the count goes down as objects
   are freed. */

#include <cstddef>
#include <memory>
#include <stdexcept>

namespace jx {

/* What the machine lets the program map now, for a request of bytes while
   the count holds used (a universe's budget reads it: memorybudget.h). */
class MachineRoom {
public:
  virtual double left(double used, double bytes) const = 0;

protected:
  ~MachineRoom() = default;
};

/* The bytes claimed on one count, and the most it may come to (a
   universe's budget). Shared by the count's owner and every claim on it,
   so that a claim that outlives the owner (a mesh a node keeps after its
   universe's Lua state has closed) still has it, and a command on an
   object already claimed finds the budget through the object. */
struct HeldCount {
  std::size_t bytes = 0;
  std::size_t limit = 0;
  // The machine limits what the program maps beside the count (an
  // address-space limit, a control group's): requests are held to it too.
  bool machineLimited = false;
  // Where it does, what reads it, for as long as that lives; else null.
  const MachineRoom* machine = nullptr;
};

class MemoryClaim {
public:
  MemoryClaim() = default;
  // A copy of an object holds memory of its own, claimed when it is handed
  // out: copying claims nothing.
  MemoryClaim(const MemoryClaim&) noexcept {}
  MemoryClaim& operator=(const MemoryClaim&) noexcept { return *this; }
  ~MemoryClaim() { release(); }

  /* The object holds bytes now, on count; a claim on another count moves
     there whole. */
  void hold(const std::shared_ptr<HeldCount>& count, std::size_t bytes) noexcept;
  /* The count the claim is on, if any; the object holds bytes now, on it. */
  const HeldCount* count() const { return mCount.get(); }
  bool counted() const { return mCount != nullptr; }
  void update(std::size_t bytes) noexcept {
    mCount->bytes = mCount->bytes - mBytes + bytes;
    mBytes = bytes;
  }
  /* The object holds nothing any more. */
  void release() noexcept;
  std::size_t bytes() const { return mBytes; }

private:
  std::shared_ptr<HeldCount> mCount;
  std::size_t mBytes = 0;
};

/* Thrown when a command would take more memory than its universe has left:
   the machine's limit, not the command's input, refused it, so readers that
   report what they cannot read as warnings pass it on. */
class MemoryRefusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/* For native code that learns what it will take only as it goes (a load,
   once it has counted the file; a surface, as it grows). */
class MemoryGate {
public:
  virtual ~MemoryGate() = default;
  /* Throws MemoryRefusal, naming the command, when bytes more would pass
     what is left. */
  virtual void admit(double bytes) const = 0;
  /* The bytes left now. */
  virtual double left() const = 0;
};

}  // namespace jx

#endif
