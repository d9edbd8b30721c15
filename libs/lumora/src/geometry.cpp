// geometric procedure
