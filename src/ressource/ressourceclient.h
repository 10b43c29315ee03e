#pragma once

// Receiver of ressource values: a uniform of a shader, a parameter of a render
// group. Keeps the last value it was given and a dirty flag that the owner of
// the client clears once the value has been used (uploaded).

#include "src/core/base/anyvalue.h"
#include "src/ressource/ressourceclientdescriptor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace OV2 {

class Ressource;

class RessourceClient
{
public:
    // Value types, in the order of the typed lists of a collection. The
    // ressource type numbers use the same values. Representations: float,
    // glm::vec2/3/4, glm::mat2/3/4 (column-major), int, bool, bool (event),
    // std::uint32_t texture names (samplers), glm::bvec4.
    enum Type {
        Float = 0, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4, Int, Bool, Event,
        Sampler2D, Sampler2DRect, BVec4,
        TypeCount
    };
    static constexpr const char* SimpleClientName = "simpleLambdaResClientInternalName";

    using Setter = std::function<void(const AnyValue&)>;
    using ChangeCallback = std::function<void()>;
    // A descriptor several clients read: the uniforms of one look on many
    // shapes are described once, not once per shape.
    using SharedDescriptor = std::shared_ptr<const RessourceClientDescriptor>;

    // A plain receiver: name and label SimpleClientName, defaults from the
    // type (one descriptor per type, shared by every plain receiver), no
    // change callback. The setter is not called here; `dirty` is the
    // initial dirty flag. A descriptor given names the receiver instead;
    // its values are not applied either.
    RessourceClient(int type, Setter setter, bool dirty = true, SharedDescriptor names = {});
    // Empty default, minimum and maximum of the descriptor are filled from
    // the type. Unless skipInitialApply, the setter runs once with the
    // default value, which becomes the last value. Throws
    // std::invalid_argument for a type outside 0..12.
    RessourceClient(int type, RessourceClientDescriptor descriptor, Setter setter, ChangeCallback changeCallback,
                    bool skipInitialApply);
    // The same with a descriptor other clients may read too, whose default
    // the setter receives at once; one with an empty default, minimum or
    // maximum is completed in a copy of its own.
    RessourceClient(int type, SharedDescriptor descriptor, Setter setter, ChangeCallback changeCallback);
    // The descriptor with its empty default, minimum and maximum filled
    // from the type; std::invalid_argument for a type outside 0..12.
    static RessourceClientDescriptor completed(int type, RessourceClientDescriptor descriptor);
    // Detaches from every ressource it listens to, taking their locks one at
    // a time (see detachFromAll).
    ~RessourceClient();

    RessourceClient(const RessourceClient&) = delete;
    RessourceClient& operator=(const RessourceClient&) = delete;

    // What a task posted to another thread keeps instead of the client's
    // address: the client is reached only through withClient, under the
    // handle's lock, which the destructor takes to mark the client gone. The
    // lock is taken before any ressource's lock and never inside one. A
    // client makes its handle's state when first asked for it: most clients
    // (the uniforms of a thousand shapes' looks) are never posted with.
    class Handle
    {
    public:
        // Runs use with the client unless it has begun to go; whether it ran.
        template<class Use>
        bool withClient(Use&& use) const
        {
            if (!m_life)
                return false;
            std::lock_guard<std::mutex> guard(m_life->mutex);
            if (!m_life->client)
                return false;
            use(*m_life->client);
            return true;
        }

        Handle() = default;

    private:
        friend class RessourceClient;
        struct Life
        {
            std::mutex mutex;
            RessourceClient* client = nullptr;
        };
        explicit Handle(std::shared_ptr<Life> life) : m_life(std::move(life)) {}
        std::shared_ptr<Life> m_life;
    };
    // The client's handle, made at the first call; every call gives one
    // that reaches this client. Thread-safe against another call, not
    // against the destructor (a caller holds a living client).
    Handle handle() const;

    // Calls the setter, keeps the value, marks the client dirty. A setter that
    // refuses the value (wrong type) throws and leaves the client unchanged.
    void setValue(const AnyValue& value);
    void setSetter(Setter setter) { m_setter = std::move(setter); }
    const Setter& setter() const { return m_setter; }
    void setChangeCallback(ChangeCallback callback);
    void runChangeCallback();

    int type() const { return m_type; }
    const AnyValue& value() const { return m_value; }
    const AnyValue& lastValue() const { return m_value; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    const RessourceClientDescriptor& descriptor() const { return *m_descriptor; }
    const SharedDescriptor& sharedDescriptor() const { return m_descriptor; }

    // Bookkeeping called by Ressource::addClient / removeClient.
    void attachRessource(Ressource* ressource);
    // Unless silent, also removes this client from that ressource.
    void forgetRessource(Ressource* ressource, bool silent);
    // Leaves every ressource it listens to.
    void detachFromAll();
    const std::vector<Ressource*>& ressources() const { return m_ressources; }

    static AnyValue defaultValueForType(int type);
    static AnyValue defaultMinForType(int type);
    static AnyValue defaultMaxForType(int type);

private:
    int m_type = Float;
    bool m_dirty = true;
    Setter m_setter;
    // Held apart, null without one: few clients have one, and a uniform of
    // a thousand shapes' looks is made of these members.
    std::unique_ptr<ChangeCallback> m_changeCallback;
    SharedDescriptor m_descriptor;
    std::vector<Ressource*> m_ressources;
    AnyValue m_value;
    // Null until handle() is first called; read and set atomically.
    mutable std::shared_ptr<Handle::Life> m_life;
};

} // namespace OV2
