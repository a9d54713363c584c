/*
 * Copies object trees with instantiate() and checks that the result is complete and independent of
 * its source. Component fields are copied as they stand, then handles that pointed into the copied
 * tree are expected to point to the matching object or component in the copy, while handles to the
 * outside keep their target. Components that can't be copied are left out with a warning. An
 * active copy is awakened during the call, an inactive one only when it is activated.
 */
#include "platform/core/instantiate.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "support/world.h"

namespace br::test {
namespace {

using Instantiate = World;

// A component that counts its hooks and carries a field and handles.
class Marker : public Copyable<Marker> {
  public:
    int value = 0;
    Handle<GameObject> target;
    // A plain field, so a copy begins with the source's count and its own awake() adds to that;
    // the tests compare against the source's value, not against 1.
    int awakes = 0;
    void awake() override { ++awakes; }
};

// Handles of every kind a component holds: to objects and components in its tree and outside it, one
// alone and some in a list, and one that was never set.
class Wiring : public Copyable<Wiring> {
  public:
    // The last handle stays unset, to show that copying doesn't turn "never set" into "set but
    // empty".
    Handle<GameObject> root, child, outside, never;
    Handle<MeshRenderer> childMesh;
    Handle<Marker> sibling;
    std::vector<Handle<Component>> list;
};

// Derives from Component directly, not through Copyable, so it has no way to clone itself.
class Plain : public Component {};

TEST_F(Instantiate, CopiesTheWholeTreeWithComponentsAndFields) {
    GameObject* original = GameObject::create("Crate");
    original->setTag("drop");
    original->transform().setLocalScale({2.0f, 1.0f, 1.0f});
    auto* m = original->addComponent<Marker>();
    m->value = 7;
    // A handle to its own object: a plain field copy would leave the copy's handle on the
    // original.
    m->target = original;
    original->addComponent<BoxCollider>()->setSize({1.0f, 2.0f, 3.0f});
    auto* body = original->addComponent<Rigidbody>();
    body->setMass(40.0f);
    body->setDrag(0.5f);
    GameObject* lid = GameObject::create("Lid", original);
    lid->transform().setLocalPosition({0.0f, 1.0f, 0.0f});
    lid->addComponent<MeshRenderer>()->primitive = Primitive::Cylinder;
    GameObject* hidden = GameObject::create("Hidden", lid);
    // Switched off two levels down, to check that an object's own active flag is copied deep in
    // the tree.
    hidden->setActive(false);

    // The given position and rotation replace those of the root; its scale, name and tag come from
    // the original, and children keep their local placement.
    GameObject* copy = instantiate(*original, {5.0f, 6.0f, 7.0f}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->name(), "Crate");
    EXPECT_EQ(copy->tag(), "drop");
    EXPECT_EQ(copy->transform().position(), glm::vec3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(copy->transform().localScale(), glm::vec3(2.0f, 1.0f, 1.0f));
    auto* mc = copy->getComponent<Marker>();
    ASSERT_NE(mc, nullptr);
    EXPECT_NE(mc, m);
    EXPECT_EQ(mc->value, 7);
    EXPECT_EQ(mc->target.get(), copy) << "a handle into the copied tree points into the copy";
    EXPECT_EQ(mc->awakes, m->awakes + 1);  // the counter is a field too: copied, then its own awake
    EXPECT_EQ(mc->gameObject(), copy);
    EXPECT_EQ(copy->getComponent<BoxCollider>()->size(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy->getComponent<Rigidbody>()->mass(), 40.0f);
    EXPECT_EQ(copy->getComponent<Rigidbody>()->drag(), 0.5f);
    ASSERT_EQ(copy->children().size(), 1u);
    GameObject* lidCopy = copy->children()[0].get();
    EXPECT_EQ(lidCopy->getComponent<MeshRenderer>()->primitive, Primitive::Cylinder);
    // The lid's local (0, 1, 0) on the new root at (5, 6, 7) gives (5, 7, 7).
    EXPECT_EQ(lidCopy->transform().position(), glm::vec3(5.0f, 7.0f, 7.0f));
    ASSERT_EQ(lidCopy->children().size(), 1u);
    EXPECT_FALSE(lidCopy->children()[0]->activeSelf());

    // Changing the copy leaves the original alone, and destroying the original leaves the copy.
    mc->value = 9;
    EXPECT_EQ(m->value, 7);
    destroy(original);
    // destroy() takes effect at the end of a frame, so the copy is checked only after one has run.
    frames(1);
    EXPECT_EQ(mc->value, 9);
    EXPECT_EQ(mc->target.get(), copy);
}

TEST_F(Instantiate, HandlesIntoTheCopiedTreePointIntoTheCopyAndOthersKeepTheirTargets) {
    GameObject* elsewhere = GameObject::create("Elsewhere");
    // The outside object has a component of the same type as the lid, so a remap that matched by
    // type instead of identity would be caught.
    auto* elsewhereMesh = elsewhere->addComponent<MeshRenderer>();
    GameObject* original = GameObject::create("Crate");
    auto* marker = original->addComponent<Marker>();
    GameObject* lid = GameObject::create("Lid", original);
    auto* lidMesh = lid->addComponent<MeshRenderer>();
    // The wiring sits on a grandchild, so it points up, down and across the tree.
    GameObject* hinge = GameObject::create("Hinge", lid);
    auto* w = hinge->addComponent<Wiring>();
    w->root = original;
    w->child = lid;
    w->outside = elsewhere;
    w->childMesh = lidMesh;
    w->sibling = marker;
    // The list mixes component types, inside and outside targets and the component itself, so
    // handles within a container must be remapped one by one.
    w->list = {lidMesh, elsewhereMesh, marker, w};

    GameObject* copy = instantiate(*original);
    GameObject* lidCopy = copy->children()[0].get();
    GameObject* hingeCopy = lidCopy->children()[0].get();
    auto* wc = hingeCopy->getComponent<Wiring>();
    ASSERT_NE(wc, nullptr);
    // Pointers are compared through the common base Object, which lets objects and different
    // component types share one table.
    struct Case {
        const char* name;
        const Object* got;
        const Object* want;
    } cases[] = {
        {"root", wc->root.get(), copy},
        {"child", wc->child.get(), lidCopy},
        {"outside", wc->outside.get(), elsewhere},
        {"childMesh", wc->childMesh.get(), lidCopy->getComponent<MeshRenderer>()},
        {"sibling", wc->sibling.get(), copy->getComponent<Marker>()},
        {"list 0", wc->list[0].get(), lidCopy->getComponent<MeshRenderer>()},
        {"list 1", wc->list[1].get(), elsewhereMesh},
        {"list 2", wc->list[2].get(), copy->getComponent<Marker>()},
        {"list 3 (itself)", wc->list[3].get(), wc},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_FALSE(wc->never.wasSet());
    // The template is untouched.
    EXPECT_EQ(w->root.get(), original);
    // Remapping must write only to the copy; the source's handles, including those in its list,
    // keep their targets.
    EXPECT_EQ(w->list[0].get(), lidMesh);
    // Handles copied after the copy was made are plain copies again.
    Handle<GameObject> later = w->root;
    EXPECT_EQ(later.get(), original);
    // A copy of a copy points into the newest copy.
    GameObject* again = instantiate(*copy);
    // The source here is itself a copy, so its handles must have become ordinary ones that can be
    // remapped again.
    EXPECT_EQ(again->children()[0]->children()[0]->getComponent<Wiring>()->root.get(), again);
}

TEST_F(Instantiate, AnInactiveTemplateGivesAnInactiveCopyAndUncopyableComponentsAreLeftOut) {
    GameObject* original = GameObject::create("Dust");
    original->addComponent<Plain>();
    // Read while the object is active, after its awake() has run. The inactive copy takes over
    // this count unchanged, and activating it adds one.
    const int woken = original->addComponent<Marker>()->awakes;
    original->setActive(false);
    GameObject* copy = instantiate(*original);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->getComponent<Plain>(), nullptr);
    EXPECT_EQ(copy->getComponent<Marker>()->awakes, woken);
    // Leaving a component out is not silent: the copy is still made, and the log says what it
    // lacks.
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cannot be copied"));
    copy->setActive(true);
    EXPECT_EQ(copy->getComponent<Marker>()->awakes, woken + 1);
}

TEST_F(Instantiate, ACopiedBodyFallsOnItsOwn) {
    GameObject* ground = GameObject::create("Ground");
    ground->transform().setLocalScale({50.0f, 1.0f, 50.0f});
    // The ground is 1 high and centred at -0.5, which puts its top at y = 0.
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>();
    GameObject* crate = GameObject::create("Crate");
    crate->addComponent<BoxCollider>();
    crate->addComponent<Rigidbody>()->setKinematic(true);
    crate->transform().setPosition({0.0f, 3.0f, 0.0f});
    // Placed 4 units to the side, so the falling copy can't touch the original crate.
    GameObject* copy = instantiate(*crate, {4.0f, 3.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    // Only the copy is released. If the two shared a physics body, the original would drop from y
    // = 3 as well.
    copy->getComponent<Rigidbody>()->setKinematic(false);
    seconds(2.0);
    EXPECT_NEAR(crate->transform().position().y, 3.0f, 1e-4f);
    // A unit box resting on y = 0 has its centre at 0.5; the tolerance leaves room for the
    // solver's contact depth.
    EXPECT_NEAR(copy->transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace br::test
