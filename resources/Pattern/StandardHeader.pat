# Standard header: loads the plug-ins that the generated scripts call.
# The host's bundle ships the real one; this example keeps the script runnable
# wherever the plug-ins are already auto-loaded.
