/*
 * Wraps a JACK client and its single MIDI port, whose callback runs on JACK's process thread. For
 * an input, each cycle copies the incoming events one by one into a reused buffer and calls the
 * receiver. For an output, send() writes length-prefixed messages into a lock-free ring buffer on
 * the caller's thread, and the next cycle drains it into the port's buffer. All of this lives in
 * State, whose destructor also cleans up after an open() that fails halfway.
 */
#include "src/ressource/jackmidiclient.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cerrno>
#include <cstring>

namespace OV2 {

namespace {

// Bytes the output queue holds: each message takes its length (four bytes)
// and its bytes.
constexpr std::size_t QueueBytes = 16384;

// The status is a set of bits and several can be set at once, so the first match in this order
// names the reason. For example JackFailure with JackServerFailed gives "the JACK server is not
// running", while JackFailure alone falls through to the number.
std::string statusText(jack_status_t status)
{
    if (status & JackServerFailed)
        return "the JACK server is not running";
    if (status & JackNameNotUnique)
        return "the client name is taken";
    if (status & JackVersionError)
        return "the JACK server speaks another protocol version";
    if (status & JackShmFailure)
        return "JACK's shared memory could not be reached";
    if (status & JackServerError)
        return "the JACK server failed to answer";
    return "the JACK server refused the client (status " + std::to_string(int(status)) + ")";
}

} // namespace

// The process callback holds a raw pointer to this object, so it must stay at one address for as
// long as the client is active. The queue exists for an output only and stays null for an input.
struct JackMidiClient::State
{
    Direction direction = Direction::Input;
    Receiver receiver;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;
    std::vector<std::uint8_t> bytes;

    ~State()
    {
        // Deactivated first: no process cycle nor notification runs once it
        // returns, so closing (which drops the port) and freeing the queue
        // meet nothing on JACK's threads.
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
        if (queue)
            jack_ringbuffer_free(queue);
    }

    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<State*>(arg);
        void* buffer = jack_port_get_buffer(self->port, frames);
        if (self->direction == Direction::Input) {
            const jack_nframes_t count = jack_midi_get_event_count(buffer);
            for (jack_nframes_t i = 0; i < count; ++i) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                    continue;
                // Kept between cycles: the next message reuses its capacity.
                self->bytes.assign(event.buffer, event.buffer + event.size);
                if (self->receiver)
                    self->receiver(self->bytes);
            }
            return 0;
        }
        // The port's buffer must be cleared in every cycle, even with nothing to send, before
        // events are reserved in it.
        jack_midi_clear_buffer(buffer);
        std::uint32_t size = 0;
        while (jack_ringbuffer_read_space(self->queue) >= sizeof size) {
            jack_ringbuffer_peek(self->queue, reinterpret_cast<char*>(&size), sizeof size);
            // send() writes the length and the bytes in two steps, so a cycle can fall between
            // them. The length was only peeked, so stopping here leaves the message whole for a
            // later cycle.
            if (jack_ringbuffer_read_space(self->queue) < sizeof size + size)
                break;
            jack_ringbuffer_read_advance(self->queue, sizeof size);
            // Every message goes out at frame 0, in the order it was queued. When the reservation
            // fails, its bytes are still skipped, so that the next read starts at a length.
            jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size);
            if (event)
                jack_ringbuffer_read(self->queue, reinterpret_cast<char*>(event), size);
            else
                jack_ringbuffer_read_advance(self->queue, size); // no room left in this cycle's buffer
        }
        return 0;
    }
};

std::unique_ptr<JackMidiClient> JackMidiClient::open(const std::string& clientName, const std::string& portName,
                                                     Direction direction, Receiver receiver, std::string& error)
{
    // Each early return below destroys this state, which closes the client and frees the queue as
    // far as they were made.
    auto state = std::make_unique<State>();
    state->direction = direction;
    state->receiver = std::move(receiver);
    jack_status_t status {};
    state->client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!state->client) {
        error = "Could not open the JACK client " + clientName + ": " + statusText(status);
        return nullptr;
    }
    if (direction == Direction::Output) {
        state->queue = jack_ringbuffer_create(QueueBytes);
        if (!state->queue) {
            error = "Could not make the queue of the JACK client " + clientName;
            return nullptr;
        }
    }
    state->port = jack_port_register(state->client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                     direction == Direction::Input ? JackPortIsInput : JackPortIsOutput, 0);
    if (!state->port) {
        error = "Could not register the JACK port " + portName + " of " + clientName;
        return nullptr;
    }
    // The callback is set before activation because cycles start with it; by then the port, the
    // queue and the receiver are in place. Moving the unique_ptr afterwards leaves the State's
    // address, which JACK keeps, unchanged.
    if (jack_set_process_callback(state->client, &State::process, state.get()) != 0
        || jack_activate(state->client) != 0) {
        error = "Could not activate the JACK client " + clientName;
        return nullptr;
    }
    return std::unique_ptr<JackMidiClient>(new JackMidiClient(std::move(state)));
}

JackMidiClient::JackMidiClient(std::unique_ptr<State> state) : m_state(std::move(state)) {}

JackMidiClient::~JackMidiClient() = default;

JackMidiClient::Direction JackMidiClient::direction() const
{
    return m_state->direction;
}

std::string JackMidiClient::portName() const
{
    return jack_port_name(m_state->port);
}

std::vector<std::string> JackMidiClient::peers() const
{
    // An input takes what other ports send (their outputs), and the reverse.
    const unsigned long flags = m_state->direction == Direction::Input ? JackPortIsOutput : JackPortIsInput;
    const char** ports = jack_get_ports(m_state->client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    std::vector<std::string> names;
    if (!ports)
        return names;
    // The colon belongs to the prefix: without it a client named "synth" would also hide the ports
    // of "synth2".
    const std::string own = std::string(jack_get_client_name(m_state->client)) + ":";
    for (const char** port = ports; *port; ++port)
        if (std::strncmp(*port, own.c_str(), own.size()) != 0)
            names.emplace_back(*port);
    // JACK allocates the array, so it is released with jack_free once the names are copied.
    jack_free(ports);
    return names;
}

bool JackMidiClient::connect(const std::string& peer, std::string& error)
{
    const std::string own = portName();
    const bool input = m_state->direction == Direction::Input;
    // jack_connect takes the source first and the destination second, so an input passes the peer
    // first and an output passes itself first.
    const int result = jack_connect(m_state->client, input ? peer.c_str() : own.c_str(),
                                    input ? own.c_str() : peer.c_str());
    if (result == 0 || result == EEXIST)
        return true;
    error = "Could not connect the JACK port " + own + (input ? " from " : " to ") + peer;
    return false;
}

bool JackMidiClient::send(const std::vector<std::uint8_t>& message, std::string& error)
{
    if (m_state->direction != Direction::Output) {
        error = "The JACK port " + portName() + " is an input: it sends nothing";
        return false;
    }
    if (message.empty()) {
        error = "An empty MIDI message is not sent";
        return false;
    }
    const auto size = std::uint32_t(message.size());
    // Room is checked for the length and the bytes together, so a length is never queued without
    // its message. A note-on of 3 bytes needs 4 + 3 = 7 bytes. The reader can only free more space
    // meanwhile, so the check still holds at the writes; a second writer would break that, as the
    // ring buffer takes one writer and one reader.
    if (jack_ringbuffer_write_space(m_state->queue) < sizeof size + size) {
        error = "The queue of the JACK port " + portName() + " is full";
        return false;
    }
    // The process thread takes a message once its length and all of its
    // bytes are in the queue.
    jack_ringbuffer_write(m_state->queue, reinterpret_cast<const char*>(&size), sizeof size);
    jack_ringbuffer_write(m_state->queue, reinterpret_cast<const char*>(message.data()), size);
    return true;
}

} // namespace OV2
