#pragma once
// How a tweened value type is interpolated and offset: the value types a tweener can
// animate (float, double, int, Vector2, Vector3, Color).

#include <cmath>

#include "engine/core/MathTypes.h"

namespace engine {

template <class T>
struct TweenValue;

// Types with + - and * float.
template <class T>
struct ArithmeticTweenValue {
    // t is not clamped: back and elastic curves overshoot.
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static T Add(const T& a, const T& b) { return a + b; }
    static T Sub(const T& a, const T& b) { return a - b; }
    static T Scale(const T& a, float s) { return a * s; }
};

template <>
struct TweenValue<float> : ArithmeticTweenValue<float> {};
template <>
struct TweenValue<double> {
    static double Lerp(double a, double b, float t) { return a + (b - a) * t; }
    static double Add(double a, double b) { return a + b; }
    static double Sub(double a, double b) { return a - b; }
    static double Scale(double a, float s) { return a * s; }
};
template <>
struct TweenValue<Vector2> : ArithmeticTweenValue<Vector2> {};
template <>
struct TweenValue<Vector3> : ArithmeticTweenValue<Vector3> {};

// Whole numbers round to the nearest step.
template <>
struct TweenValue<int> {
    static int Lerp(int a, int b, float t) {
        return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * t));
    }
    static int Add(int a, int b) { return a + b; }
    static int Sub(int a, int b) { return a - b; }
    static int Scale(int a, float s) { return static_cast<int>(std::lround(a * static_cast<double>(s))); }
};

template <>
struct TweenValue<Color> {
    static Color Lerp(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    static Color Add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    static Color Sub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
    static Color Scale(const Color& a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
};

}  // namespace engine
