#pragma once

// The QML face of one animable parameter: its name, its value range for the
// editors and the edits QML makes, which a strategy turns into the owner's
// own (undoable) operations.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace OV2 {

class AnimableParameterBase;
class AssignableAction;

class AnimableParameterBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(double minimum READ minimum NOTIFY rangedSettingsChanged)
    Q_PROPERTY(double maximum READ maximum NOTIFY rangedSettingsChanged)
    Q_PROPERTY(int decimals READ decimals CONSTANT)

public:
    // What an edit from QML does; the owner of the parameter provides it.
    class Strategy
    {
    public:
        virtual ~Strategy() = default;
        virtual void setPhase(float phase) = 0;
        virtual void setSpeed(float speed) = 0;
        virtual void setTempoMultiplier(float multiplier) = 0;
        virtual void setTimeMode(int mode) = 0;
        virtual void setAnimationType(int type) = 0;
        virtual void setLeftValue(float value) = 0;
        virtual void setRightValue(float value) = 0;
        virtual void setInvert(bool invert) = 0;
    };

    // The range the editors offer; the bounds are read on every use so they
    // can follow a size that changes.
    struct ValueRange
    {
        int decimals = 0;
        std::function<double()> minimum;
        std::function<double()> maximum;
    };

    AnimableParameterBackend(std::unique_ptr<Strategy> strategy, AnimableParameterBase* parameter,
                             std::function<QString()> nameFunction,
                             std::function<void(AssignableAction*)> actionHook, ValueRange range,
                             QObject* parent = nullptr);
    ~AnimableParameterBackend() override;

    AnimableParameterBase* parameter() const { return m_parameter; }
    Strategy* strategy() const { return m_strategy.get(); }
    // Evaluated on every call.
    QString name() const;
    double minimum() const;
    double maximum() const;
    int decimals() const { return m_range.decimals; }

    Q_INVOKABLE void setPhase(float phase);
    Q_INVOKABLE void setSpeed(float speed);
    Q_INVOKABLE void setTempoMultiplier(float multiplier);
    Q_INVOKABLE void setTimeMode(int mode);
    Q_INVOKABLE void setAnimationType(int type);
    Q_INVOKABLE void setLeftValue(float value);
    Q_INVOKABLE void setRightValue(float value);
    Q_INVOKABLE void setInvert(bool invert);

signals:
    // The range bounds changed; editors read them again.
    void rangedSettingsChanged();

private:
    std::unique_ptr<Strategy> m_strategy;
    AnimableParameterBase* m_parameter = nullptr;
    std::function<QString()> m_nameFunction;
    std::function<void(AssignableAction*)> m_actionHook;
    ValueRange m_range;
};

} // namespace OV2
