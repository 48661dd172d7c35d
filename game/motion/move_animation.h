#pragma once
/// A group of moves started and stopped together, in list order, in one frame.
#include <memory>
#include <vector>

class Velmora_Move;

class Velmora_MoveAnimation {
public:
    std::vector<std::shared_ptr<Velmora_Move>> moves;

    void addSubAnimation(std::shared_ptr<Velmora_Move> m);
    void startAnimation();
    void stopAnimation();
};
