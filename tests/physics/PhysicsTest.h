#pragma once
// A world with real Bullet physics for tests, stepped one physics step per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/bullet/BulletPhysics.h"
#include "engine/World.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace iw::test {

/// Records the enter hooks its object hears.
class ContactRecorder : public Component {
public:
    std::vector<Collision> collisions;
    std::vector<Ref<Collider>> triggers;
    void onCollisionEnter(const Collision& c) override { collisions.push_back(c); }
    void onTriggerEnter(Collider* other) override { triggers.emplace_back(other); }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest() {
        Physics::resetLayerCollisionMatrix();
        world.makeCurrent();
        world.setPhysics(makeBulletPhysics());
    }
    ~PhysicsTest() override {
        world.clear();
        Physics::resetLayerCollisionMatrix();
    }

    /// Frames of exactly one physics step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kStep);
    }

    GameObject* object(const std::string& name, const Vector3& position, int layer = 0) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(position);
        go->setLayer(layer);
        return go;
    }
    /// A dynamic ball of radius 0.5 without drag.
    Rigidbody* ball(const std::string& name, const Vector3& position, int layer = 0) {
        GameObject* go = object(name, position, layer);
        go->addComponent<SphereCollider>();
        auto* rb = go->addComponent<Rigidbody>();
        rb->setAngularDrag(0);
        return rb;
    }
    /// A static box.
    BoxCollider* box(const std::string& name, const Vector3& position, const Vector3& size, int layer = 0) {
        auto* c = object(name, position, layer)->addComponent<BoxCollider>();
        c->setSize(size);
        return c;
    }
    /// A wide static floor whose top is at y = 0.
    BoxCollider* floor(int layer = 0) {
        return box("Floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 40), layer);
    }

    World world;
};

} // namespace iw::test
