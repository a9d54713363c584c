# The scenes of bench/peer/peer_bench.cpp, built the same way (see peer_layout.h), for the peer engine's
# headless server. Run by `./tool bench peer` as
#   PEER_CASE=nodes|boxes|raycast PEER_COUNT=N godot3-server --path bench/peer/godot --fixed-fps 60 -s bench.gd
# and prints one line: "RESULT <case> <count> <figure> <value>".
extends SceneTree

const STATIC_SIZE = 2.0
const DROPPED_SIZE = 1.0
const SPACING = 4.0
const GROUND_SIZE = 2000.0
const RAY_LENGTH = 100.0
const STEPS = 1000
const NODE_FRAMES = 300
const RAYS = 20000

var test_case = ""
var count = 0
var frame = 0
var steps = 0
var started_usec = 0
var bodies = []


func grid_side(n):
	return int(ceil(sqrt(float(n))))


func static_box_position(i, n):
	var side = grid_side(n)
	return Vector3(SPACING * float(i % side), 1.0, SPACING * float(i / side))


func dropped_box_position(i, n):
	var p = static_box_position(i, n)
	return Vector3(p.x, 3.5, p.z)


func ray_origin(n):
	var side = grid_side(n)
	var p = static_box_position(side / 2 * side + side / 2, n)
	return Vector3(p.x, 50.0, p.z)


func box_shape(size):
	var shape = CollisionShape.new()
	shape.shape = BoxShape.new()
	shape.shape.extents = size * 0.5
	return shape


func add_static(position, size):
	var body = StaticBody.new()
	body.add_child(box_shape(size))
	body.translation = position
	root.add_child(body)


func report(figure, value):
	print("RESULT %s %d %s %f" % [test_case, count, figure, value])
	quit()


func _init():
	test_case = OS.get_environment("PEER_CASE")
	count = int(OS.get_environment("PEER_COUNT"))
	if test_case == "nodes":
		var counter = GDScript.new()
		counter.source_code = "extends Node\nvar frames = 0\nfunc _process(_delta):\n\tframes += 1\n"
		counter.reload()
		for i in range(count):
			var node = Node.new()
			node.set_script(counter)
			root.add_child(node)
	elif test_case == "boxes":
		for i in range(count):
			add_static(static_box_position(i, count), Vector3.ONE * STATIC_SIZE)
			var body = RigidBody.new()
			body.mass = 1.0
			body.add_child(box_shape(Vector3.ONE * DROPPED_SIZE))
			body.translation = dropped_box_position(i, count)
			root.add_child(body)
			bodies.append(body)
	elif test_case == "raycast":
		add_static(Vector3(0.0, -0.5, 0.0), Vector3(GROUND_SIZE, 1.0, GROUND_SIZE))
		for i in range(count - 1):
			add_static(static_box_position(i, count - 1), Vector3.ONE * STATIC_SIZE)
	else:
		print("bench.gd: PEER_CASE must be nodes, boxes or raycast")
		quit()


func _idle(_delta):
	frame += 1
	if test_case == "nodes":
		# A few frames to settle, then NODE_FRAMES timed ones.
		if frame == 5:
			started_usec = OS.get_ticks_usec()
		elif frame == 5 + NODE_FRAMES:
			var ns = float(OS.get_ticks_usec() - started_usec) * 1000.0 / float(NODE_FRAMES) / float(count)
			report("ns_per_node", ns)
	return false


func _iteration(_delta):
	if test_case == "boxes":
		# Physics steps after this call: the first STEPS steps are timed, to the call after the last one.
		if steps == 0:
			started_usec = OS.get_ticks_usec()
		steps += 1
		if steps == STEPS + 1:
			var us = float(OS.get_ticks_usec() - started_usec) / float(STEPS)
			var awake = 0
			for b in bodies:
				if not b.sleeping:
					awake += 1
			print("AWAKE %d" % awake)
			report("us_per_step", us)
	elif test_case == "raycast" and frame == 3:
		var space = root.get_world().direct_space_state
		var from = ray_origin(count - 1)
		var to = from + Vector3(0.0, -RAY_LENGTH, 0.0)
		var hit = space.intersect_ray(from, to)
		if hit.empty():
			print("bench.gd: the ray hit nothing")
		var t0 = OS.get_ticks_usec()
		for i in range(RAYS):
			space.intersect_ray(from, to)
		report("us_per_ray", float(OS.get_ticks_usec() - t0) / float(RAYS))
	return false
