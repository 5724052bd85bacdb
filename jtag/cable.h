// SPDX-License-Identifier: MIT
// The cable seam: a JTAG cable at the level of TAP operations. The printer-port cable
// carries out each operation at once; a network cable queues its scans and sends them
// when their captures are asked for.
#pragma once

#include <cstdint>

class Cable {
  public:
    virtual ~Cable() = default;
    // Five clocks with TMS high: Test-Logic-Reset from any state.
    virtual void Reset() = 0;
    // Test-Logic-Reset, then one clock with TMS low: Run-Test/Idle.
    virtual void GoIdle() = 0;
    // A complete instruction (or data) scan of count bits from Run-Test/Idle back to
    // Run-Test/Idle. captured[0..count-1] is filled in by the time Deliver returns, so
    // it must stay valid until then.
    virtual void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
                      int count) = 0;
    // Carries out what is queued and fills in every capture. False once the cable has
    // failed; the captures of a failed cable read 0.
    virtual bool Deliver() = 0;

    // What configuring a device needs beyond complete scans. A cable that cannot make them
    // returns false and queues nothing.
    //
    // clocks clocks with TMS low in Run-Test/Idle (from Test-Logic-Reset the first one
    // enters it): the start-up clocks after JSTART, the waits of flash programming.
    virtual bool Idle(int clocks) {
        (void)clocks;
        return false;
    }
    // A data scan too long for one call, in parts that stay in Shift-DR between them: enter
    // walks from Run-Test/Idle into Shift-DR before the bits, leave shifts the last bit with
    // TMS high and walks back to Run-Test/Idle (a leaving part has at least one bit). Each
    // part's captures are filled in as Scan's are.
    virtual bool ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                            bool leave) {
        (void)bits, (void)captured, (void)count, (void)enter, (void)leave;
        return false;
    }
    // The TCK period the cable keeps, in ns, so that clocks measure time; 0 when it keeps
    // none (the printer port clocks as fast as the port goes).
    virtual std::int64_t TckPeriodNs() const { return 0; }
};

// A stop request (Ctrl-C) that a network cable honours while it waits for its peer: the
// function is asked at least every 100 ms of a wait, and once it returns true the wait
// ends at once and the cable fails as XvcFailure::Interrupted. Null (the default): never.
void SetCableStopCheck(bool (*stopRequested)());

// Each cable's file registers here the reset of its module state to the program-start
// state, with a static object of this type; ResetJtagForTest runs them all. A cable whose
// file a program does not link has no state to reset.
struct CableTestReset {
    explicit CableTestReset(void (*reset)());
};
