#pragma once
// For the frame benchmark: the wall time Bullet itself spends in its internal steps of one world,
// timed by Bullet's tick callbacks, so that a game frame can be set against the raw step of the
// same bodies in the same state. Not part of the game.
namespace iw {

class World;

class BulletStepClock {
public:
    /// Starts timing the steps of `world`'s Bullet backend; false when it runs another backend.
    static bool attach(World& world);
    /// Seconds inside Bullet's steps since the last reset.
    static double seconds();
    static void reset();
};

} // namespace iw
