/*
 * Computes the spectrum of real samples through an FFTW plan bound to its own input and output
 * buffers. init replaces plan and buffers, fft copies the samples in, executes and splits the
 * complex result into two arrays. Planning and freeing are serialised across all instances by one
 * mutex.
 */
#include "app/sequences/audiofft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace OV2 {

namespace {
// FFTW's planner is not thread-safe; only fftwf_execute is.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

AudioFFT::~AudioFFT()
{
    release();
}

void AudioFFT::release()
{
    std::lock_guard<std::mutex> guard(plannerMutex());
    if (m_plan)
        fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
    if (m_input)
        fftwf_free(m_input);
    if (m_output)
        fftwf_free(m_output);
    m_plan = nullptr;
    m_input = nullptr;
    m_output = nullptr;
    m_size = 0;
}

void AudioFFT::init(std::size_t size)
{
    // release takes the planner mutex itself, and std::mutex is not recursive, so it must run
    // before the lock below.
    release();
    if (size < 2 || size % 2 != 0)
        return;
    std::lock_guard<std::mutex> guard(plannerMutex());
    m_size = size;
    m_input = static_cast<float*>(fftwf_malloc(sizeof(float) * size));
    m_output = fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1));
    std::fill(m_input, m_input + size, 0.0f);
    m_plan = fftwf_plan_dft_r2c_1d(int(size), m_input, static_cast<fftwf_complex*>(m_output), FFTW_ESTIMATE);
}

void AudioFFT::fft(const float* data, float* re, float* im)
{
    if (!m_plan)
        return;
    std::copy(data, data + m_size, m_input);
    fftwf_execute(static_cast<fftwf_plan>(m_plan));
    const auto* out = static_cast<const fftwf_complex*>(m_output);
    // A size of 2048 gives 1025 values, k from 0 to 1024.
    for (std::size_t k = 0; k < complexSize(); ++k) {
        re[k] = out[k][0];
        im[k] = out[k][1];
    }
}

} // namespace OV2
