/*
 * Lists MIDI ports and hands out input and output ports, over RtMidi or, on JACK, over
 * JackMidiClient. create() builds the two probe objects used for listing; createInput() and
 * createOutput() then give closed ports, which the caller opens by an index into the listed names.
 * A driver error arrives in onDriverError(), which adds it to the string that a CollectErrors on
 * the same thread has installed, or else may log it. Received messages go from the driver's
 * callback straight into the Receiver given at creation, which can therefore run on a driver
 * thread.
 */
#include "src/ressource/rtmidibackend.h"

#include "src/ressource/jackmidiclient.h"

#include <QDebug>
#include <QString>

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <exception>
#include <functional>

namespace OV2 {

namespace {

const char* const InputClientName = "Orvane input client";
const char* const OutputClientName = "Orvane client";
const char* const InputPortName = "Orvane Input";
const char* const OutputPortName = "Orvane Output";
// Messages kept by the driver while the callback is busy.
constexpr unsigned QueueLimit = 100;

RtMidi::Api apiOf(RtMidiBackend::Service service)
{
    return service == RtMidiBackend::Service::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// The errors of a call made on this thread land in its collector; those of
// the driver's own threads (a receiving thread, a server that went away) are
// logged.
thread_local std::string* t_errors = nullptr;

// Points t_errors at a string for the length of a scope. The string must outlive the collector, so
// it is declared first. Scopes nest: the inner one takes the errors, and its end gives them back
// to the outer one. It must be destroyed on the thread that made it, since t_errors exists once
// per thread.
class CollectErrors
{
public:
    explicit CollectErrors(std::string& into) : m_previous(t_errors) { t_errors = &into; }
    ~CollectErrors() { t_errors = m_previous; }
    CollectErrors(const CollectErrors&) = delete;
    CollectErrors& operator=(const CollectErrors&) = delete;

private:
    std::string* m_previous;
};

// Installed on the RtMidi objects; once it is set, RtMidi reports through it instead of throwing.
// Debug warnings are dropped. With a collector, warnings and errors are both kept, joined as
// "first; second"; without one, plain warnings are dropped too and the rest is logged.
void onDriverError(RtMidiError::Type type, const std::string& text, void*)
{
    if (type == RtMidiError::DEBUG_WARNING)
        return;
    if (t_errors) {
        if (!t_errors->empty())
            t_errors->append("; ");
        t_errors->append(text);
        return;
    }
    if (type != RtMidiError::WARNING)
        qWarning().noquote() << "MIDI driver error:" << QString::fromStdString(text);
}

// A name's position in the result is the index that open() expects. A null port gives an empty
// list, and an exception halfway through leaves the names read so far.
template<class Port>
std::vector<std::string> portNames(Port* port)
{
    std::vector<std::string> names;
    if (!port)
        return names;
    std::string errors;
    // Keeps the driver's texts out of the log while the ports are listed.
    CollectErrors collect(errors);
    try {
        const unsigned count = port->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(port->getPortName(i));
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not list the MIDI ports:" << e.what();
    }
    return names;
}

// Shared by the RtMidi input and output. Success is read from the port's state, not from the text,
// because a mere warning can fill error although the port did open.
template<class Port>
bool openPort(Port& port, unsigned index, const char* portName, std::string& error)
{
    CollectErrors collect(error);
    try {
        port.openPort(index, portName);
    } catch (const std::exception& e) {
        // An exception's text replaces whatever the callback had collected before it.
        error = e.what();
    }
    return port.isPortOpen();
}

// A close has no error to hand to its caller, so what the driver says is gathered and logged as
// one line.
template<class Port>
void closePort(Port& port)
{
    std::string errors;
    CollectErrors collect(errors);
    try {
        port.closePort();
    } catch (const std::exception&) {
    }
    if (!errors.empty())
        qWarning().noquote() << "Could not close a MIDI port:" << QString::fromStdString(errors);
}

// An RtMidi input whose driver calls back into this object. Its address is registered with the
// driver, so it must not move; the unique_ptr member and the declared destructor rule out copying
// and moving.
class RtInputPort : public MidiBackend::InputPort
{
public:
    RtInputPort(std::unique_ptr<RtMidiIn> port, MidiBackend::Receiver receiver)
        : m_port(std::move(port)), m_receiver(std::move(receiver))
    {
        // Set before the message callback, so that a complaint from setCallback() already goes to
        // the collector of createInput().
        m_port->setErrorCallback(&onDriverError, nullptr);
        m_port->setCallback(&RtInputPort::received, this);
    }
    ~RtInputPort() override
    {
        // Ends the driver's thread or client: no message arrives after this.
        std::string errors;
        CollectErrors collect(errors);
        try {
            // Done by hand because members are destroyed in reverse order: m_receiver would go
            // before m_port, and a message arriving in between would call a dead receiver.
            m_port.reset();
        } catch (const std::exception&) {
        }
    }

    bool open(unsigned index, std::string& error) override { return openPort(*m_port, index, InputPortName, error); }
    bool isOpen() const override { return m_port->isPortOpen(); }
    void close() override { closePort(*m_port); }

private:
    // Runs in the driver's context, with the object registered in the constructor as data. The
    // time stamp is ignored, and without a receiver the message is dropped.
    static void received(double, std::vector<unsigned char>* message, void* data)
    {
        auto* self = static_cast<RtInputPort*>(data);
        if (message && self->m_receiver)
            self->m_receiver(*message);
    }

    std::unique_ptr<RtMidiIn> m_port;
    MidiBackend::Receiver m_receiver;
};

class RtOutputPort : public MidiBackend::OutputPort
{
public:
    explicit RtOutputPort(std::unique_ptr<RtMidiOut> port) : m_port(std::move(port))
    {
        m_port->setErrorCallback(&onDriverError, nullptr);
    }

    bool open(unsigned index, std::string& error) override { return openPort(*m_port, index, OutputPortName, error); }
    bool isOpen() const override { return m_port->isPortOpen(); }
    void close() override { closePort(*m_port); }
    // Reports success by error staying empty, so the caller passes an empty string: text already
    // in it, or a driver warning, makes the result false.
    bool send(const std::vector<std::uint8_t>& message, std::string& error) override
    {
        CollectErrors collect(error);
        try {
            m_port->sendMessage(message.data(), message.size());
        } catch (const std::exception& e) {
            error = e.what();
        }
        return error.empty();
    }

private:
    std::unique_ptr<RtMidiOut> m_port;
};

// On JACK a port is a client of JACK's own API (jackmidiclient.h), made
// when the port opens and closed when it closes. RtMidi's JACK ports are not
// used: they register and drop their ports on active clients, and an output
// frees its queue while its client still runs its cycles; either crashes now
// and then when the graph changes at the same time (a device's ports
// closing, a controller leaving).
// The index-th of the listed ports, reached through a JACK client of its
// own; null, with the reason in error, when there is no such port or JACK
// refuses.
std::unique_ptr<JackMidiClient> openListedJackPort(const std::vector<std::string>& names, unsigned index,
                                                   const char* kind, const char* clientName, const char* portName,
                                                   JackMidiClient::Direction direction,
                                                   MidiBackend::Receiver receiver, std::string& error)
{
    // The index is checked against the list just made. Index 2 with two names gives "No MIDI input
    // 2 among the 2 listed", as the valid ones are 0 and 1.
    if (index >= names.size()) {
        error = std::string("No MIDI ") + kind + " " + std::to_string(index) + " among the " +
                std::to_string(names.size()) + " listed";
        return nullptr;
    }
    auto client = JackMidiClient::open(clientName, portName, direction, std::move(receiver), error);
    // If the connection fails, the client just opened is destroyed on return, so no unconnected
    // client stays behind.
    if (!client || !client->connect(names[index], error))
        return nullptr;
    return client;
}

// Holds a client only while it is open, so m_client being set is the open state itself. The
// receiver is kept here because every open() needs it for a new client.
class JackInputPort : public MidiBackend::InputPort
{
public:
    // sources lists the ports the index of open() counts in.
    JackInputPort(std::function<std::vector<std::string>()> sources, MidiBackend::Receiver receiver)
        : m_sources(std::move(sources)), m_receiver(std::move(receiver))
    {
    }

    bool open(unsigned index, std::string& error) override
    {
        // The old client goes first, so a failed open() leaves the port closed rather than on its
        // former source.
        close();
        // The ports are listed anew at each open, so the index counts in the list of this moment.
        // The receiver is passed as a copy, which lets the port be opened again later.
        m_client = openListedJackPort(m_sources(), index, "input", InputClientName, InputPortName,
                                      JackMidiClient::Direction::Input, m_receiver, error);
        return m_client != nullptr;
    }
    bool isOpen() const override { return m_client != nullptr; }
    void close() override { m_client.reset(); }

private:
    std::function<std::vector<std::string>()> m_sources;
    MidiBackend::Receiver m_receiver;
    std::unique_ptr<JackMidiClient> m_client;
};

// The sending twin of JackInputPort, with the same rule that a set m_client means open. It passes
// an empty receiver, since nothing comes in.
class JackOutputPort : public MidiBackend::OutputPort
{
public:
    explicit JackOutputPort(std::function<std::vector<std::string>()> destinations)
        : m_destinations(std::move(destinations))
    {
    }

    bool open(unsigned index, std::string& error) override
    {
        close();
        m_client = openListedJackPort(m_destinations(), index, "output", OutputClientName, OutputPortName,
                                      JackMidiClient::Direction::Output, {}, error);
        return m_client != nullptr;
    }
    bool isOpen() const override { return m_client != nullptr; }
    void close() override { m_client.reset(); }
    bool send(const std::vector<std::uint8_t>& message, std::string& error) override
    {
        // Needed because m_client is null before the first open(), after close() and after a
        // failed open().
        if (!m_client) {
            error = "The MIDI output is not open";
            return false;
        }
        return m_client->send(message, error);
    }

private:
    std::function<std::vector<std::string>()> m_destinations;
    std::unique_ptr<JackMidiClient> m_client;
};

// Asked before any RtMidi object is made: given an API it was not built with, RtMidi falls back to
// another one, and the backend would then run on a service it does not name.
bool compiled(RtMidi::Api api)
{
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

} // namespace

// Tries ALSA, then JACK, and keeps both error texts apart so that the log can tell why each was
// passed over. Null means neither could be used, so the caller must handle having no backend.
std::unique_ptr<MidiBackend> RtMidiBackend::createDefault()
{
    std::string alsaError;
    if (auto alsa = create(Service::Alsa, alsaError))
        return alsa;
    std::string jackError;
    auto jack = create(Service::Jack, jackError);
    if (jack) {
        qInfo().noquote() << "No ALSA sequencer (" + QString::fromStdString(alsaError)
                                 + "): MIDI devices are read through JACK";
        return jack;
    }
    qWarning().noquote() << "No MIDI service: no MIDI device can be used (ALSA:" << QString::fromStdString(alsaError)
                         << "; JACK:" << QString::fromStdString(jackError) << ")";
    return nullptr;
}

std::unique_ptr<RtMidiBackend> RtMidiBackend::create(Service service, std::string& error)
{
    const RtMidi::Api api = apiOf(service);
    if (!compiled(api)) {
        error = "RtMidi was built without " + RtMidi::getApiDisplayName(api);
        return nullptr;
    }
    // Until the error callbacks are in place the driver throws: the ALSA
    // service does when the system has no sequencer.
    try {
        // Both probes are made here, so a service that cannot be used fails now and not at the
        // first listing. If the second one throws, the first is freed on the way out.
        auto in = std::make_unique<RtMidiIn>(api, InputClientName, QueueLimit);
        in->setErrorCallback(&onDriverError, nullptr);
        auto out = std::make_unique<RtMidiOut>(api, OutputClientName);
        out->setErrorCallback(&onDriverError, nullptr);
        // The constructor is private, which std::make_unique cannot reach, hence the plain new.
        return std::unique_ptr<RtMidiBackend>(new RtMidiBackend(service, std::move(in), std::move(out)));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

RtMidiBackend::RtMidiBackend(Service service, std::unique_ptr<RtMidiIn> probeIn, std::unique_ptr<RtMidiOut> probeOut)
    : m_service(service), m_probeIn(std::move(probeIn)), m_probeOut(std::move(probeOut))
{
}

// Defaulted here and not in the header, where RtMidiIn and RtMidiOut are only declared: unique_ptr
// needs their full types to delete them.
RtMidiBackend::~RtMidiBackend() = default;

std::string RtMidiBackend::name() const
{
    return m_service == Service::Alsa ? "ALSA" : "JACK";
}

std::vector<std::string> RtMidiBackend::inputPortNames()
{
    return portNames(m_probeIn.get());
}

std::vector<std::string> RtMidiBackend::outputPortNames()
{
    return portNames(m_probeOut.get());
}

// On JACK nothing is contacted yet and error stays untouched; a refusal shows up in open(). On
// ALSA the driver object is made at once, so null with a text is possible here.
std::unique_ptr<MidiBackend::InputPort> RtMidiBackend::createInput(Receiver receiver, std::string& error)
{
    // The ports never outlive their backend (the MIDI manager drops its
    // devices before it).
    if (m_service == Service::Jack)
        return std::make_unique<JackInputPort>([this] { return inputPortNames(); }, std::move(receiver));
    CollectErrors collect(error);
    try {
        // The new RtMidiIn has no error callback until RtInputPort's constructor sets one, so a
        // failure before that is thrown and caught below, while a later one goes to the collector.
        return std::make_unique<RtInputPort>(std::make_unique<RtMidiIn>(apiOf(m_service), InputClientName, QueueLimit),
                                             std::move(receiver));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// Follows createInput(): a JACK port defers all work to open(), an ALSA port can already fail
// here. The lambda holds a bare pointer to this backend.
std::unique_ptr<MidiBackend::OutputPort> RtMidiBackend::createOutput(std::string& error)
{
    if (m_service == Service::Jack)
        return std::make_unique<JackOutputPort>([this] { return outputPortNames(); });
    CollectErrors collect(error);
    try {
        return std::make_unique<RtOutputPort>(std::make_unique<RtMidiOut>(apiOf(m_service), OutputClientName));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

} // namespace OV2
