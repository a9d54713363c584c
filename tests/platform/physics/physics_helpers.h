/*
 * Builds the objects that the physics tests act on and records the events they receive. A test
 * creates a static box or a body, adds an EventLog to it, lets time pass and compares the log with
 * what it expects. The log keeps one list of text lines in order of arrival, shared by triggers
 * and collisions, and a second list with details for collisions alone.
 */
#pragma once
// Small builders and a recording component for the physics tests.

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace br::test {

/// Writes every physics event it receives as "enter:<other>", "exit:<other>" or "hit:<other>".
class EventLog : public Component {
  public:
    // Names are stored as strings, so an entry can still be read after the objects in it are gone.
    struct Hit {
        std::string mine, theirs, otherObject;
        glm::vec3 relativeVelocity{0.0f};
        bool otherHasBody = false;
        size_t contacts = 0;
    };
    void onTriggerEnter(Collider& other) override { lines.push_back("enter:" + other.gameObject()->name()); }
    void onTriggerExit(Collider& other) override { lines.push_back("exit:" + other.gameObject()->name()); }
    void onCollisionEnter(const Collision& c) override {
        lines.push_back("hit:" + c.gameObject->name());
        // Reads the first contact, so the list must not be empty. The values are matched to the
        // fields of Hit by position; reordering the fields means reordering them here.
        hits.push_back({c.contacts.front().thisCollider->gameObject()->name(),
                        c.contacts.front().otherCollider->gameObject()->name(), c.gameObject->name(),
                        c.relativeVelocity, c.rigidbody != nullptr, c.contacts.size()});
    }
    std::vector<std::string> lines;
    std::vector<Hit> hits;
};

// Has no Rigidbody, which makes the collider static unless the box is later put under a body.
inline GameObject* staticBox(const std::string& name, glm::vec3 position, glm::vec3 size,
                             bool trigger = false) {
    GameObject* g = GameObject::create(name);
    g->transform().setPosition(position);
    auto* box = g->addComponent<BoxCollider>();
    box->setSize(size);
    box->setTrigger(trigger);
    return g;
}

enum class Shape { Box, Sphere, Capsule };

/// A dynamic body with one collider of about a metre across; gravity off unless asked for.
inline GameObject* body(const std::string& name, glm::vec3 position, Shape shape = Shape::Sphere,
                        bool gravity = false) {
    GameObject* g = GameObject::create(name);
    g->transform().setPosition(position);
    auto* rb = g->addComponent<Rigidbody>();
    rb->setUseGravity(gravity);
    switch (shape) {
        case Shape::Box:
            g->addComponent<BoxCollider>();
            break;
        case Shape::Sphere:
            g->addComponent<SphereCollider>();
            break;
        case Shape::Capsule: {
            auto* c = g->addComponent<CapsuleCollider>();
            // Only the capsule gets an explicit size; the box and the sphere keep their defaults.
            c->setHeight(1.0f);
            break;
        }
    }
    return g;
}

}  // namespace br::test
