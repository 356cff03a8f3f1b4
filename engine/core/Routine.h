#pragma once
// Routines: functions returning engine::Routine that co_await waits across frames.
//
//   engine::Routine Blink(engine::Ref<Image> img) {
//       while (img) { co_await engine::WaitForSeconds(0.5f); ... }
//   }
//   behaviour->StartCoroutine(Blink(img));
//
// A routine's parameters live in its frame; a lambda's captures do not (they live in
// the lambda object), so pass what a routine needs as parameters, by value.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
struct RoutineState;

// Handle to a started routine; safe to stop twice or after the routine ended.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept
        : handle_(std::exchange(o.handle_, {})), started_(std::exchange(o.started_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
            started_ = std::exchange(o.started_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // A routine handed over by reference (rather than moved) keeps sight of what it was
    // started as, so that whoever holds it can stop it by the routine itself.
    void MarkStarted(const Coroutine& started) { started_ = started.state(); }
    // What MarkStarted recorded, while the scheduler still knows it; empty otherwise.
    Coroutine started() const { return Coroutine(started_.lock()); }

    // co_await another routine: it starts now on the same host and the caller goes on
    // when it has ended.
    bool await_ready() const noexcept { return !handle_; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle handle_;
    std::weak_ptr<RoutineState> started_;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, Realtime, EndOfFrame, FixedUpdate, Until, Operation, Child };
    Kind kind = Kind::NextFrame;
    long frame = 0;    // frame in which the wait began
    double until = 0;  // Seconds: game time; Realtime: real time
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
    std::shared_ptr<RoutineState> child;
    bool ownsChild = false;  // a routine awaited by value ends with its caller
};

template <class P>
struct IsOperationPtr : std::false_type {};
template <class T>
struct IsOperationPtr<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<AsyncOperation, T>> {};

struct Routine::promise_type {
    RoutineState* state = nullptr;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    void Wait(RoutineWait w);

    struct OperationAwaiter {
        std::shared_ptr<AsyncOperation> op;
        bool await_ready() const noexcept { return !op || op->isDone(); }
        void await_suspend(Handle h) {
            RoutineWait w;
            w.kind = RoutineWait::Kind::Operation;
            w.operation = op;
            h.promise().Wait(std::move(w));
        }
        void await_resume() const noexcept {}
    };
    struct CoroutineAwaiter {
        Coroutine c;
        bool await_ready() const noexcept { return !c.IsRunning(); }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };

    template <class T>
    requires std::is_base_of_v<AsyncOperation, T> OperationAwaiter
    await_transform(const std::shared_ptr<T>& op) {
        return {op};
    }
    CoroutineAwaiter await_transform(Coroutine c) { return {std::move(c)}; }
    // Everything else awaits as itself. Shared pointers to operations are kept out:
    // this overload would otherwise be the better match for them.
    template <class A>
    requires(!IsOperationPtr<std::remove_cvref_t<A>>::value) A && await_transform(A&& a) {
        return std::forward<A>(a);
    }
};

// Awaitables. Each resumes the routine in the routine phase of a later frame, except
// WaitForFixedUpdate (after a fixed step) and WaitForEndOfFrame (after rendering).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace engine
