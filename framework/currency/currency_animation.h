#pragma once
// Streams of currency models flying between two scene objects, played on request of
// CurrenciesController::PlayAnimation. The settings are data assets of one of two kinds:
//   CurrencyAnimationSimple   models leave one after another and fly a straight line, eased,
//                             with an authored height curve and scale curve
//   CurrencyAnimationBezier   `amount` models per unit asked for, each on its own cubic curve
//                             through two random key points
// A running animation is a CurrencyAnimationCase: a timed routine on the currencies controller's
// object that takes its models from the currency's pool and gives them back by switching them
// off. It keeps itself alive while it runs; callers may drop the returned pointer.

#include <memory>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/core/duo_types.h"
#include "framework/currency/currency.h"
#include "framework/tween/ease.h"
#include "framework/tween/ui_tweens.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Orvanta {

class CurrencyAnimationCase;

class CurrencyAnimation : public engine::Asset {
public:
    // Creates the animation's case and starts it. Null (logged) without a live currencies
    // controller or without the currency.
    virtual std::shared_ptr<CurrencyAnimationCase> Play(engine::Transform& from, engine::Transform& to,
                                                        Currency::Type currencyType, int amount, bool isFollowing);
    virtual std::shared_ptr<CurrencyAnimationCase> CreateAnimationCase(engine::Transform& from, engine::Transform& to,
                                                                       Currency::Type currencyType, int amount,
                                                                       bool isFollowing) = 0;
};

class CurrencyAnimationCase : public std::enable_shared_from_this<CurrencyAnimationCase> {
public:
    virtual ~CurrencyAnimationCase() = default;

    engine::Ref<engine::GameObject> fromTransform;
    engine::Ref<engine::GameObject> toTrasnform;
    Currency* currency = nullptr;
    int32_t amount = 0;
    bool isPlaying = false;
    // The models home onto the target's current position (else the one it had at the start).
    bool isFollowing = false;
    engine::RoutineHandle routine;

    engine::Event<> OnItemMovementCompleted;  // one model arrived
    engine::Event<> OnAnimationCompleted;     // all arrived

    // Starts the routine on the currencies controller's object; false (logged) without one.
    bool Play();
    // Stops the stream: models in flight are switched off, and no completion is raised.
    virtual void Stop();
    virtual engine::Routine CreateRoutine() = 0;

    bool IsPlaying() const { return isPlaying; }

protected:
    struct Model {
        engine::Ref<engine::GameObject> object;
        float progress = 0.0f;
        float duration = 1.0f;
        float scale = 1.0f;
        engine::Vector3 start{0.0f}, key1{0.0f}, key2{0.0f};
    };
    // A model from the currency's pool at P with no rotation and scale 1; null when none.
    engine::GameObject* TakeModel(const engine::Vector3& p);
    engine::Vector3 FromPosition();
    engine::Vector3 TargetPosition();
    void ReleaseModels();

    std::vector<Model> models;
    engine::Vector3 lastFrom{0.0f}, lastTarget{0.0f};
};

class CurrencyAnimationSimple : public CurrencyAnimation {
public:
    float duration = 0.6f;  // seconds of one model's flight
    float delay = 0.1f;     // seconds between two models
    Ease::Type movementEasing = Ease::Type::SineInOut;
    EaseCurve movementCurve;  // added to the height over the flight
    EaseCurve scaleCurve;     // the model's scale over the flight

    std::shared_ptr<CurrencyAnimationCase> CreateAnimationCase(engine::Transform& from, engine::Transform& to,
                                                               Currency::Type currencyType, int amount,
                                                               bool isFollowing) override;
    static void Reflect(engine::TypeBuilder<CurrencyAnimationSimple>& t);
};

class CurrencyAnimationBezier : public CurrencyAnimation {
public:
    float delay = 0.18f;
    int32_t amount = 2;                 // models per unit of the amount asked for
    engine::Vector3 spawnOffset{0.0f};  // from the source, turned with it
    DuoFloat durationRange{0.6f, 0.9f};
    DuoFloat scaleRange{0.8f, 1.2f};
    EaseCurve scaleCurve;

    std::shared_ptr<CurrencyAnimationCase> CreateAnimationCase(engine::Transform& from, engine::Transform& to,
                                                               Currency::Type currencyType, int amount,
                                                               bool isFollowing) override;
    static void Reflect(engine::TypeBuilder<CurrencyAnimationBezier>& t);
};

class CurrencyAnimationSimpleCase : public CurrencyAnimationCase {
public:
    CurrencyAnimationSimple* settings = nullptr;
    engine::Routine CreateRoutine() override;
};

class CurrencyAnimationBezierCase : public CurrencyAnimationCase {
public:
    CurrencyAnimationBezier* settings = nullptr;
    engine::Routine CreateRoutine() override;
};

// Registers the two animation kinds with the asset loader. Harmless to call again.
void RegisterCurrencyAnimationTypes();

}  // namespace Orvanta
