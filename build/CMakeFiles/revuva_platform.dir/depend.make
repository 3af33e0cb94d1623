# Empty dependencies file for revuva_platform.
# This may be replaced when dependencies are built.
