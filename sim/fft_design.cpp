// SPDX-License-Identifier: MIT
#include "sim/fft_design.h"

#include <algorithm>

#include "sim/adc.h"

namespace sim {

FftDesign::FftDesign(Clock& clock)
    : clock_(clock), instant_(clock.GetKind() == Clock::Kind::Instant) {}

std::uint32_t FftDesign::Capture() {
    Poll();
    return Peek(select_, address_) | STATUS_SIGNATURE | (busy_ ? STATUS_BUSY : 0);
}

void FftDesign::Update(std::uint32_t word) {
    Poll();
    if (word & CMD_START) {
        Start(word);
    } else if ((word & CMD_STREAM) && streams_) {
        StreamCommand(word);
    } else if (word & CMD_SET_ADDRESS) {
        select_ = static_cast<int>((word >> 16) & 3);
        address_ = static_cast<int>(word & 0x3FF);
    } else if (word & CMD_WRITE) {
        Poke(select_, address_, static_cast<std::uint16_t>(word & 0xFFFF));
        address_ = (address_ + 1) & 0x3FF;
    } else if (word & CMD_READ) {
        address_ = (address_ + 1) & 0x3FF;
    }
}

// The address counter is 10 bits for every memory and wraps from 1023 to 0. MEM_OUTPUT
// decodes only the low 9 bits, so it appears twice in that range.
std::uint16_t FftDesign::Peek(int select, int address) const {
    address &= 0x3FF;
    switch (select) {
        case MEM_INPUT:
            return input_[address];
        case MEM_OUTPUT:
            return output_[address & (kOutputWords - 1)];
        case MEM_COEF:
            return coef_[address];
        default:
            return 0;
    }
}

void FftDesign::Poke(int select, int address, std::uint16_t word) {
    address &= 0x3FF;
    switch (select) {
        case MEM_INPUT:
            input_[address] = word;
            break;
        case MEM_OUTPUT:
            output_[address & (kOutputWords - 1)] = word;
            break;
        case MEM_COEF:
            // A new window: a stream that runs ends before the word changes.
            if (stream_.Running()) stream_.Stop();
            coef_[address] = word;
            break;
        default:
            break;
    }
}

void FftDesign::Start(std::uint32_t word) {
    if (busy_) return;
    EndStream();
    if (unplugAfter_ >= 0 && starts_ >= unplugAfter_) {
        unplugged_ = true;
        return;
    }
    ++starts_;
    busy_ = true;
    fromAdc_ = (word & CMD_FROM_ADC) != 0;
    const std::int64_t now = clock_.NowNs();
    if (fromAdc_) {
        samplePeriodNs_ = SamplePeriodNs(static_cast<int>(word & 0x7F));
        frameStartNs_ = std::max(now, adcFreeAtNs_);
        adcFreeAtNs_ = frameStartNs_ + kPoints * samplePeriodNs_;
        busyUntilNs_ = adcFreeAtNs_;
    } else {
        busyUntilNs_ = now + kMemoryTransformNs;
    }
}

// The converter is shared with the passes: the next frame of either starts after the
// stream's last sample taken.
void FftDesign::EndStream() {
    if (!stream_.Running()) return;
    stream_.Stop();
    adcFreeAtNs_ = std::max(adcFreeAtNs_, stream_.NextSampleNs());
    // Each frame of a stream is a transform, for the pulled cable's count.
    starts_ += stream_.Taken();
}

// The converter is shared with the passes: a stream's first sample comes once the last
// A/D frame of a pass has ended.
void FftDesign::StreamCommand(std::uint32_t word) {
    if (busy_) return;
    EndStream();
    if (!(word & CMD_FROM_ADC)) return;
    const std::int64_t startNs = std::max(clock_.NowNs(), adcFreeAtNs_);
    stream_.SetNeverFinishes(neverFinishes_);
    stream_.SetLimit(unplugAfter_ >= 0 ? std::max<std::int64_t>(0, unplugAfter_ - starts_) : -1);
    stream_.Start(startNs, static_cast<int>(word & 0x7F), static_cast<int>((word >> 8) & 0xFF));
}

void FftDesign::Poll() {
    stream_.Poll();
    if (stream_.Exhausted()) unplugged_ = true;
    if (!busy_ || neverFinishes_) return;
    if (instant_ || clock_.NowNs() >= busyUntilNs_) Complete();
}

void FftDesign::Complete() {
    if (fromAdc_) {
        // The converter's frame goes through the input memory, as a frame written by the
        // host would: sample i at complex index Reverse9(i), imaginary part 0.
        std::int16_t samples[kFrameSamples];
        ConvertFrame(frameStartNs_, samplePeriodNs_, samples);
        for (int i = 0; i < kPoints; ++i) {
            const int c = Reverse9(i);
            input_[2 * c] = static_cast<std::uint16_t>(samples[i]);
            input_[2 * c + 1] = 0;
        }
    }
    TransformFrame(input_, coef_, output_);
    busy_ = false;
}

}  // namespace sim
