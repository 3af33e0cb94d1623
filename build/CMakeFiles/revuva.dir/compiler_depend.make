# Empty compiler generated dependencies file for revuva.
# This may be replaced when dependencies are built.
