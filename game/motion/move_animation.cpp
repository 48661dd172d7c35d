/*
 * Passes run() or stop() to the moves held; addSubAnimation() drops null ones, because both loops
 * dereference unchecked.
 */
#include "game/motion/move_animation.h"

#include "game/motion/move.h"

void Velmora_MoveAnimation::addSubAnimation(std::shared_ptr<Velmora_Move> m) {
    if (m) moves.push_back(std::move(m));
}

void Velmora_MoveAnimation::startAnimation() {
    for (const auto& m : moves) m->run();
}

void Velmora_MoveAnimation::stopAnimation() {
    for (const auto& m : moves) m->stop();
}
