-- Builds the export test session: one MIDI track, the note generator, then ULVEX.
-- arguments (through the environment): ULVEX_SESSION_DIR, ULVEX_FORMAT (LV2 or VST3), ULVEX_VARIANT
local dir = os.getenv ("ULVEX_SESSION_DIR")
local format = os.getenv ("ULVEX_FORMAT") or "LV2"
-- "both"; "no-ulvex" / "no-generator" to leave one of them out; "inactive" for ULVEX loaded but
-- deactivated; "load" for a Lua plug-in that only spends CPU time in ULVEX's place; "stand-in" for
-- a plug-in built with the same framework and shape as ULVEX but none of its code (temoin/)
local variant = os.getenv ("ULVEX_VARIANT") or "both"
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, "ulvex-export", 48000)
assert (s, "cannot create the session")
local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
	true, ARDOUR.PluginInfo (), nil, nil, 1, "ulvex", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local t = tracks:front ()
if variant ~= "no-generator" then
	local gen = ARDOUR.LuaAPI.new_plugin (Session, "ULVEX test notes", ARDOUR.PluginType.Lua, "")
	assert (not gen:isnil (), "no note generator")
	t:add_processor_by_index (gen, 0, nil, true)
end
if variant == "load" then
	local load = ARDOUR.LuaAPI.new_plugin (Session, "ULVEX test load", ARDOUR.PluginType.Lua, "")
	assert (not load:isnil (), "no load plug-in")
	ARDOUR.LuaAPI.set_processor_param (load, 0, tonumber (os.getenv ("ULVEX_LOAD_PER_SAMPLE") or "40"))
	t:add_processor_by_index (load, 1, nil, true)
elseif variant ~= "no-ulvex" then
	local id = format == "VST3" and "ULVEX" or "https://pelmar.example/plugins/ulvex"
	if variant == "stand-in" then
		id = "https://pelmar.example/plugins/temoin"
	end
	local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
	local synth = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
	assert (not synth:isnil (), id .. " not found as " .. format)
	t:add_processor_by_index (synth, 1, nil, true)
	if variant == "inactive" then
		synth:deactivate ()
	end
end
Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session written")
