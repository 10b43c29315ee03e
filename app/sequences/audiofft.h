#pragma once

// A forward real FFT of a fixed size over FFTW (single precision). The plan
// and its buffers are made once by init; fft() allocates nothing, so it may
// run on an audio thread.

#include <cstddef>
#include <vector>

namespace OV2 {

class AudioFFT
{
public:
    AudioFFT() = default;
    ~AudioFFT();
    AudioFFT(const AudioFFT&) = delete;
    AudioFFT& operator=(const AudioFFT&) = delete;

    // size must be even; size / 2 + 1 complex values come out.
    void init(std::size_t size);
    std::size_t size() const { return m_size; }
    std::size_t complexSize() const { return m_size / 2 + 1; }

    // Unnormalised transform of size samples into complexSize() real and
    // imaginary parts. Nothing happens before init.
    void fft(const float* data, float* re, float* im);

private:
    void release();

    std::size_t m_size = 0;
    float* m_input = nullptr;
    void* m_output = nullptr; // fftwf_complex*
    void* m_plan = nullptr;   // fftwf_plan
};

} // namespace OV2
