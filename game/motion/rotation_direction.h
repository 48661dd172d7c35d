#pragma once
/// Which way round a radial move goes. Angles grow clockwise (from +x towards -y), so Clockwise
/// runs to a larger end angle and CounterClockwise to a smaller one.
enum class Velmora_RotationDirection : int { CounterClockwise = -1, Clockwise = 1 };
