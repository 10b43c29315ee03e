/*
 * Stands in for a MIDI driver: one shared device object holds the port lists and the records, and
 * the backend and the ports made from it work on that object. The test creates the object, hands
 * out backends from it, then plays messages in and reads back what was sent. An opened input port
 * lists itself in the shared object, which is how a played message finds its receiver; a sent
 * message is added to the shared record. Backends and ports hold shared ownership of the device
 * object, so it outlives them even when the test lets go first. One mutex guards the shared lists
 * and is not recursive, so no code may call back into the object while holding it.
 */
#pragma once

// A MIDI service without devices behind it, for the tests and the fuzz
// harness: fixed port lists, a record of every opening and every message
// sent, and messages played into the open input ports as a driver's thread
// plays them. The test keeps the devices; the manager owns the backends made
// from them.

#include "src/ressource/midibackend.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV2::test {

class FakeMidiDevices : public std::enable_shared_from_this<FakeMidiDevices>
{
public:
    // Compares by port name and bytes, so a test can check a whole list of sent messages with one
    // comparison.
    struct Sent
    {
        std::string port;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Sent& o) const { return port == o.port && bytes == o.bytes; }
    };

    static std::shared_ptr<FakeMidiDevices> make(std::vector<std::string> inputs, std::vector<std::string> outputs)
    {
        // The constructor is private, out of reach of std::make_shared, hence the plain new.
        // Creation goes through here because backend() needs an object already owned by a
        // shared_ptr.
        auto devices = std::shared_ptr<FakeMidiDevices>(new FakeMidiDevices);
        devices->m_inputs = std::move(inputs);
        devices->m_outputs = std::move(outputs);
        return devices;
    }

    // Each call gives a new backend over the same ports and records.
    std::unique_ptr<MidiBackend> backend() { return std::make_unique<Backend>(shared_from_this()); }

    // Ports already open stay open under the name they copied when opening; only later listings
    // and openings see the new lists.
    void setPorts(std::vector<std::string> inputs, std::vector<std::string> outputs)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_inputs = std::move(inputs);
        m_outputs = std::move(outputs);
    }
    // Openings of that port fail with the text (empty: they succeed again).
    void refuseOpening(const std::string& port, const std::string& error)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_refused = port;
        m_refusal = error;
    }
    // Sending fails with the text (empty: it succeeds again).
    void refuseSending(const std::string& error)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sendRefusal = error;
    }

    // The bytes reach every open input port of that name, on the calling
    // thread; returns how many.
    int play(const std::string& port, const std::vector<std::uint8_t>& bytes)
    {
        // The receivers are copied under the lock and called after it is released: one that sends
        // a message or closes a port takes the same mutex and would deadlock otherwise. With two
        // open ports named "A" and one named "B", playing to "A" calls two receivers and returns
        // 2.
        std::vector<MidiBackend::Receiver> receivers;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            for (const Input* input : m_open)
                if (input->name == port)
                    receivers.push_back(input->receiver);
        }
        for (const auto& receiver : receivers)
            receiver(bytes);
        return int(receivers.size());
    }

    std::vector<Sent> sent() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_sent;
    }
    void clearSent()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sent.clear();
    }
    // How many times an output port of that name was opened.
    int outputOpenings(const std::string& port) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return int(std::count(m_outputOpenings.begin(), m_outputOpenings.end(), port));
    }
    // In order of opening; a name appears once for each port open on it.
    std::vector<std::string> openInputs() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::string> names;
        for (const Input* input : m_open)
            names.push_back(input->name);
        return names;
    }

private:
    struct Input
    {
        std::string name;
        MidiBackend::Receiver receiver;
    };

    class FakeInputPort : public MidiBackend::InputPort
    {
    public:
        FakeInputPort(std::shared_ptr<FakeMidiDevices> devices, MidiBackend::Receiver receiver)
            : m_devices(std::move(devices))
        {
            m_input.receiver = std::move(receiver);
        }
        // The shared list points into this object, so the entry must go before the members do.
        ~FakeInputPort() override { close(); }
        bool open(unsigned index, std::string& error) override
        {
            // Closing first keeps a reopened port from being listed twice. It must come before the
            // guard, since close() locks the same mutex.
            close();
            std::lock_guard<std::mutex> guard(m_devices->m_mutex);
            // The index counts in the list as it is now, which setPorts may have changed since the
            // names were read. With two inputs, index 2 fails with "no input port 2".
            if (index >= m_devices->m_inputs.size()) {
                error = "no input port " + std::to_string(index);
                return false;
            }
            m_input.name = m_devices->m_inputs[index];
            if (m_input.name == m_devices->m_refused) {
                error = m_devices->m_refusal;
                return false;
            }
            m_devices->m_open.push_back(&m_input);
            m_open = true;
            return true;
        }
        bool isOpen() const override { return m_open; }
        void close() override
        {
            std::lock_guard<std::mutex> guard(m_devices->m_mutex);
            auto& open = m_devices->m_open;
            // Matches by address, so another port open on the same name stays listed; for a port
            // that is not listed this removes nothing.
            open.erase(std::remove(open.begin(), open.end(), &m_input), open.end());
            m_open = false;
        }

    private:
        std::shared_ptr<FakeMidiDevices> m_devices;
        Input m_input;
        bool m_open = false;
    };

    class FakeOutputPort : public MidiBackend::OutputPort
    {
    public:
        explicit FakeOutputPort(std::shared_ptr<FakeMidiDevices> devices) : m_devices(std::move(devices)) {}
        bool open(unsigned index, std::string& error) override
        {
            std::lock_guard<std::mutex> guard(m_devices->m_mutex);
            if (index >= m_devices->m_outputs.size()) {
                error = "no output port " + std::to_string(index);
                return false;
            }
            m_name = m_devices->m_outputs[index];
            // Closing takes nothing back, so opening, closing and opening again counts as two.
            m_devices->m_outputOpenings.push_back(m_name);
            m_open = true;
            return true;
        }
        bool isOpen() const override { return m_open; }
        void close() override { m_open = false; }
        bool send(const std::vector<std::uint8_t>& message, std::string& error) override
        {
            std::lock_guard<std::mutex> guard(m_devices->m_mutex);
            // A closed port reports "port not open" even while a refusal text is set. A failed
            // send leaves no record.
            if (!m_open || !m_devices->m_sendRefusal.empty()) {
                error = m_open ? m_devices->m_sendRefusal : "port not open";
                return false;
            }
            m_devices->m_sent.push_back(Sent{m_name, message});
            return true;
        }

    private:
        std::shared_ptr<FakeMidiDevices> m_devices;
        std::string m_name;
        bool m_open = false;
    };

    class Backend : public MidiBackend
    {
    public:
        explicit Backend(std::shared_ptr<FakeMidiDevices> devices) : m_devices(std::move(devices)) {}
        std::string name() const override { return "Fake"; }
        std::vector<std::string> inputPortNames() override
        {
            std::lock_guard<std::mutex> guard(m_devices->m_mutex);
            return m_devices->m_inputs;
        }
        std::vector<std::string> outputPortNames() override
        {
            std::lock_guard<std::mutex> guard(m_devices->m_mutex);
            return m_devices->m_outputs;
        }
        // Creating a port does not fail here and leaves the error text untouched; a wrong index
        // shows up only in open().
        std::unique_ptr<MidiBackend::InputPort> createInput(Receiver receiver, std::string&) override
        {
            return std::make_unique<FakeInputPort>(m_devices, std::move(receiver));
        }
        std::unique_ptr<MidiBackend::OutputPort> createOutput(std::string&) override
        {
            return std::make_unique<FakeOutputPort>(m_devices);
        }

    private:
        std::shared_ptr<FakeMidiDevices> m_devices;
    };

    FakeMidiDevices() = default;

    mutable std::mutex m_mutex;
    std::vector<std::string> m_inputs;
    std::vector<std::string> m_outputs;
    // Not owned: each entry points to the member of a live input port, which adds it in open() and
    // removes it in close().
    std::vector<Input*> m_open;
    std::vector<Sent> m_sent;
    std::vector<std::string> m_outputOpenings;
    std::string m_refused;
    std::string m_refusal;
    // Empty means that sending works.
    std::string m_sendRefusal;
};

} // namespace OV2::test
